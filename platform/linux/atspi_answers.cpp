// The answers of the program's objects on the accessibility bus: Accessible, Application,
// Component, Action and Text, and their properties. A call that does not fit gets an error reply.
#include "platform/linux/atspi_bridge_state.h"

#include "platform/accessibility/text_boundaries.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace platform::linux_backend {

using namespace atspi;

// Appends the value of one property as a variant; 0 when the object has no such property.
int AtspiBridge::State::property(sd_bus_message* m, const Object& object,
                                 std::string_view interface, std::string_view name) {
    const auto text = [m](const char* value) {
        return sd().sd_bus_message_append(m, "v", "s", value);
    };
    const auto number = [m](std::int32_t value) {
        return sd().sd_bus_message_append(m, "v", "i", value);
    };
    if (!offers(object, interface)) {
        return 0;
    }
    int r = 0;
    if (interface == AccessibleInterface) {
        if (name == "Name") {
            r = text(nameOf(object).c_str());
        } else if (name == "Description" || name == "HelpText" || name == "AccessibleId") {
            r = text("");
        } else if (name == "Locale") {
            r = text("it_IT.UTF-8");
        } else if (name == "ChildCount") {
            r = number(static_cast<std::int32_t>(childrenOf(object).size()));
        } else if (name == "Parent") {
            r = sd().sd_bus_message_open_container(m, 'v', "(so)");
            if (r >= 0) {
                r = appendReference(m, parentOf(object));
            }
            if (r >= 0) {
                r = sd().sd_bus_message_close_container(m);
            }
        } else {
            return 0;
        }
    } else if (interface == ApplicationInterface) {
        if (name == "ToolkitName") {
            r = text("Pravelon");
        } else if (name == "Version") {
            r = text("1.0");
        } else if (name == "AtspiVersion") {
            r = text("2.1");
        } else if (name == "Id") {
            r = number(applicationId);
        } else {
            return 0;
        }
    } else if (interface == ActionInterface) {
        if (name != "NActions") {
            return 0;
        }
        r = number(1);
    } else if (interface == TextInterface) {
        if (name == "CharacterCount") {
            r = number(characterCount(nameOf(object)));
        } else if (name == "CaretOffset") {
            r = number(-1);
        } else {
            return 0;
        }
    } else {
        return 0;
    }
    return r < 0 ? r : 1;
}

int AtspiBridge::State::replyProperties(sd_bus_message* call, const Object& object, bool all) {
    const char* interface = nullptr;
    const char* name = nullptr;
    const int read = all ? sd().sd_bus_message_read(call, "s", &interface)
                         : sd().sd_bus_message_read(call, "ss", &interface, &name);
    if (read < 0 || interface == nullptr) {
        return sd().sd_bus_reply_method_errorf(call, InvalidArgs, "expected %s",
                                               all ? "(s)" : "(ss)");
    }
    sd_bus_message* reply = nullptr;
    if (sd().sd_bus_message_new_method_return(call, &reply) < 0) {
        return -ENOMEM;
    }
    int r = 0;
    if (all) {
        static constexpr std::string_view Accessible[] = {
            "Name", "Description", "HelpText", "AccessibleId", "Locale", "ChildCount", "Parent"};
        static constexpr std::string_view Application[] = {"ToolkitName", "Version", "AtspiVersion",
                                                           "Id"};
        static constexpr std::string_view Action[] = {"NActions"};
        static constexpr std::string_view Text[] = {"CharacterCount", "CaretOffset"};
        std::span<const std::string_view> names;
        const std::string_view asked(interface);
        if (asked == AccessibleInterface) {
            names = Accessible;
        } else if (asked == ApplicationInterface) {
            names = Application;
        } else if (asked == ActionInterface) {
            names = Action;
        } else if (asked == TextInterface) {
            names = Text;
        }
        if (!offers(object, asked)) {
            names = {}; // an interface the object does not offer has nothing to tell
        }
        r = sd().sd_bus_message_open_container(reply, 'a', "{sv}");
        for (const std::string_view each : names) {
            if (r < 0) {
                break;
            }
            const std::string key(each);
            r = sd().sd_bus_message_open_container(reply, 'e', "sv");
            if (r >= 0) {
                r = sd().sd_bus_message_append(reply, "s", key.c_str());
            }
            if (r >= 0) {
                r = property(reply, object, asked, each);
                if (r == 0) {
                    r = -EINVAL; // every name listed is one that property() answers
                }
            }
            if (r >= 0) {
                r = sd().sd_bus_message_close_container(reply);
            }
        }
        if (r >= 0) {
            r = sd().sd_bus_message_close_container(reply);
        }
    } else {
        r = property(reply, object, interface, name);
        if (r == 0) {
            sd().sd_bus_message_unref(reply);
            return sd().sd_bus_reply_method_errorf(call, UnknownProperty, "no property %s.%s",
                                                   interface, name);
        }
    }
    if (r >= 0) {
        r = sd().sd_bus_send(nullptr, reply, nullptr);
    }
    sd().sd_bus_message_unref(reply);
    return r;
}

namespace {

// Replies to the call with what fill (int(sd_bus_message*), sd-bus's status) appends.
template <typename Fill> int replyWith(sd_bus_message* call, Fill fill) {
    sd_bus_message* m = nullptr;
    int r = sd().sd_bus_message_new_method_return(call, &m);
    if (r < 0) {
        return r;
    }
    r = fill(m);
    if (r >= 0) {
        r = sd().sd_bus_send(nullptr, m, nullptr);
    }
    sd().sd_bus_message_unref(m);
    return r;
}

// Replies with the values (sd-bus's types and arguments).
template <typename... Values> int reply(sd_bus_message* call, const char* types, Values... values) {
    return replyWith(call, [&](sd_bus_message* m) {
        return types == nullptr ? 0 : sd().sd_bus_message_append(m, types, values...);
    });
}

// Replies with an array of type element, one entry appended by append(m, item) for each item.
template <typename Items, typename Append>
int replyArray(sd_bus_message* call, const char* element, const Items& items, Append append) {
    return replyWith(call, [&](sd_bus_message* m) {
        int r = sd().sd_bus_message_open_container(m, 'a', element);
        for (const auto& item : items) {
            if (r >= 0) {
                r = append(m, item);
            }
        }
        return r >= 0 ? sd().sd_bus_message_close_container(m) : r;
    });
}

int unknownMethod(sd_bus_message* call, std::string_view member) {
    const std::string name(member);
    return sd().sd_bus_reply_method_errorf(call, UnknownMethod, "no method %s", name.c_str());
}

int badArguments(sd_bus_message* call, const char* expected) {
    return sd().sd_bus_reply_method_errorf(call, InvalidArgs, "expected (%s)", expected);
}

bool knownCoordinates(std::uint32_t coordinates) {
    return coordinates == ScreenCoordinates || coordinates == WindowCoordinates ||
           coordinates == ParentCoordinates;
}

int unknownCoordinates(sd_bus_message* call, std::uint32_t coordinates) {
    return sd().sd_bus_reply_method_errorf(call, InvalidArgs, "no coordinate type %u", coordinates);
}

// Whether the call carries these arguments exactly.
bool takes(sd_bus_message* call, const char* signature) {
    return sd().sd_bus_message_has_signature(call, signature) > 0;
}

// Reads a point and its coordinate type (iiu); when they do not fit, the error reply made.
std::optional<int> takePoint(sd_bus_message* call, std::int32_t& x, std::int32_t& y,
                             std::uint32_t& coordinates) {
    if (!takes(call, "iiu") || sd().sd_bus_message_read(call, "iiu", &x, &y, &coordinates) < 0) {
        return badArguments(call, "iiu");
    }
    if (!knownCoordinates(coordinates)) {
        return unknownCoordinates(call, coordinates);
    }
    return std::nullopt;
}

} // namespace

int AtspiBridge::State::replyAccessible(sd_bus_message* call, const Object& object,
                                        std::string_view member) {
    const auto referenceReply = [this, call](const Object& target) {
        return replyWith(call, [&](sd_bus_message* m) { return appendReference(m, target); });
    };
    if (member == "GetChildAtIndex") {
        std::int32_t index = 0;
        if (!takes(call, "i") || sd().sd_bus_message_read(call, "i", &index) < 0) {
            return badArguments(call, "i");
        }
        const std::vector<Object> children = childrenOf(object);
        if (index < 0 || static_cast<std::size_t>(index) >= children.size()) {
            return referenceReply(Object{Object::Nothing, 0});
        }
        return referenceReply(children[static_cast<std::size_t>(index)]);
    }
    if (!takes(call, "")) {
        return badArguments(call, "");
    }
    if (member == "GetChildren") {
        return replyArray(
            call, "(so)", childrenOf(object),
            [this](sd_bus_message* m, const Object& child) { return appendReference(m, child); });
    }
    if (member == "GetIndexInParent") {
        return reply(call, "i", static_cast<std::int32_t>(indexInParent(object)));
    }
    if (member == "GetRelationSet") {
        return replyWith(call, [&](sd_bus_message* m) { return appendRelations(m, object); });
    }
    if (member == "GetRole") {
        return reply(call, "u", roleOf(object));
    }
    if (member == "GetRoleName" || member == "GetLocalizedRoleName") {
        return reply(call, "s", roleName(roleOf(object)));
    }
    if (member == "GetState") {
        std::uint32_t states[2];
        stateOf(object, states);
        return reply(call, "au", 2, states[0], states[1]);
    }
    if (member == "GetAttributes") {
        const int level = headingLevelOf(object);
        if (level > 0) {
            const std::string value = std::to_string(level);
            return reply(call, "a{ss}", 1, "level", value.c_str());
        }
        return reply(call, "a{ss}", 0);
    }
    if (member == "GetApplication") {
        return referenceReply(Object{});
    }
    if (member == "GetInterfaces") {
        return replyArray(call, "s", interfacesOf(object),
                          [](sd_bus_message* m, const char* interface) {
                              return sd().sd_bus_message_append(m, "s", interface);
                          });
    }
    return unknownMethod(call, member);
}

int AtspiBridge::State::replyComponent(sd_bus_message* call, const Object& object,
                                       std::string_view member) {
    if (member == "GetExtents" || member == "GetPosition") {
        std::uint32_t coordinates = 0;
        if (!takes(call, "u") || sd().sd_bus_message_read(call, "u", &coordinates) < 0) {
            return badArguments(call, "u");
        }
        if (!knownCoordinates(coordinates)) {
            return unknownCoordinates(call, coordinates);
        }
        const PixelRect rect = extentsOf(object, coordinates);
        if (member == "GetPosition") {
            return reply(call, "ii", rect.x, rect.y);
        }
        return reply(call, "(iiii)", rect.x, rect.y, rect.width, rect.height);
    }
    if (member == "Contains" || member == "GetAccessibleAtPoint") {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::uint32_t coordinates = 0;
        if (const std::optional<int> refused = takePoint(call, x, y, coordinates)) {
            return *refused;
        }
        const auto inside = [x, y](const PixelRect& r) {
            return x >= r.x && x < r.right() && y >= r.y && y < r.bottom();
        };
        if (member == "Contains") {
            return reply(call, "b", static_cast<int>(inside(extentsOf(object, coordinates))));
        }
        // The child there, if any.
        Object found{Object::Nothing, 0};
        for (const Object& child : childrenOf(object)) {
            if (inside(extentsOf(child, coordinates == ParentCoordinates ? WindowCoordinates
                                                                         : coordinates))) {
                found = child;
            }
        }
        return replyWith(call, [&](sd_bus_message* m) { return appendReference(m, found); });
    }
    if (!takes(call, "")) {
        return badArguments(call, "");
    }
    if (member == "GetSize") {
        const PixelRect rect = extentsOf(object, WindowCoordinates);
        return reply(call, "ii", rect.width, rect.height);
    }
    if (member == "GetLayer") {
        return reply(call, "u", object.node == 0 ? LayerWindow : LayerWidget);
    }
    if (member == "GetMDIZOrder") {
        return reply(call, "n", static_cast<std::int16_t>(0));
    }
    if (member == "GrabFocus") {
        return reply(call, "b", 0);
    }
    if (member == "GetAlpha") {
        return reply(call, "d", 1.0);
    }
    return unknownMethod(call, member);
}

int AtspiBridge::State::replyAction(sd_bus_message* call, const Object& object,
                                    std::string_view member) {
    if (member == "GetActions") {
        if (!takes(call, "")) {
            return badArguments(call, "");
        }
        return reply(call, "a(sss)", 1, ClickAction, "", "");
    }
    if (member != "DoAction" && member != "GetName" && member != "GetLocalizedName" &&
        member != "GetDescription" && member != "GetKeyBinding") {
        return unknownMethod(call, member);
    }
    std::int32_t index = 0;
    if (!takes(call, "i") || sd().sd_bus_message_read(call, "i", &index) < 0) {
        return badArguments(call, "i");
    }
    if (member == "DoAction") {
        const ExportedWindow& window = *windows[static_cast<std::size_t>(object.window)];
        // Behind a box the button is unavailable and does nothing.
        if (index != 0 || !window.available) {
            return reply(call, "b", 0);
        }
        clicks.push_back(window.id);
        return reply(call, "b", 1);
    }
    const char* text = index != 0 ? "" : ClickAction;
    if (member == "GetName" || member == "GetLocalizedName") {
        return reply(call, "s", text);
    }
    if (member == "GetDescription" || member == "GetKeyBinding") {
        return reply(call, "s", "");
    }
    return unknownMethod(call, member);
}

namespace {

// The code points of a UTF-16 text, as AT-SPI counts characters.
std::u32string codePoints(TextView text) {
    std::u32string points;
    for (std::size_t u = 0; u < text.size(); ++u) {
        char32_t c = text[u];
        if (c >= 0xD800 && c <= 0xDBFF && u + 1 < text.size() && text[u + 1] >= 0xDC00 &&
            text[u + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[u + 1] - 0xDC00);
            ++u;
        }
        points.push_back(c);
    }
    return points;
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    if (a.height <= 0) {
        return b;
    }
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    return {left, top, std::max(a.right(), b.right()) - left,
            std::max(a.bottom(), b.bottom()) - top};
}

} // namespace

int AtspiBridge::State::replyText(sd_bus_message* call, const Object& object,
                                  std::string_view member) {
    const std::string& text = nameOf(object);
    const auto rangeReply = [&](const TextRange& range) {
        return reply(call, "sii", characters(text, range.start, range.end).c_str(), range.start,
                     range.end);
    };
    const auto points = [&] {
        return codePoints(
            windows[static_cast<std::size_t>(object.window)]->tree.node(object.node).name);
    };
    if (member == "GetText") {
        std::int32_t start = 0;
        std::int32_t end = 0;
        if (!takes(call, "ii") || sd().sd_bus_message_read(call, "ii", &start, &end) < 0) {
            return badArguments(call, "ii");
        }
        return reply(call, "s", characters(text, start, end).c_str());
    }
    if (member == "GetTextAtOffset" || member == "GetTextBeforeOffset" ||
        member == "GetTextAfterOffset" || member == "GetStringAtOffset") {
        std::int32_t offset = 0;
        std::uint32_t kind = 0;
        if (!takes(call, "iu") || sd().sd_bus_message_read(call, "iu", &offset, &kind) < 0) {
            return badArguments(call, "iu");
        }
        const bool unit = member == "GetStringAtOffset";
        if (kind >= static_cast<std::uint32_t>(unit ? TextUnitCount : TextBoundaryCount)) {
            return sd().sd_bus_reply_method_errorf(call, InvalidArgs, "no %s %u",
                                                   unit ? "granularity" : "boundary type", kind);
        }
        const std::vector<int>& lines = geometryOf(object).lineStarts;
        if (unit) {
            return rangeReply(unitAt(points(), lines, offset, static_cast<TextUnit>(kind)));
        }
        const Side side = member == "GetTextAtOffset"       ? Side::At
                          : member == "GetTextBeforeOffset" ? Side::Before
                                                            : Side::After;
        return rangeReply(
            textRange(points(), lines, offset, static_cast<TextBoundary>(kind), side));
    }
    if (member == "GetCharacterAtOffset") {
        std::int32_t offset = 0;
        if (!takes(call, "i") || sd().sd_bus_message_read(call, "i", &offset) < 0) {
            return badArguments(call, "i");
        }
        const std::u32string all = points();
        const bool inside = offset >= 0 && static_cast<std::size_t>(offset) < all.size();
        return reply(call, "i",
                     inside ? static_cast<std::int32_t>(all[static_cast<std::size_t>(offset)]) : 0);
    }
    if (member == "GetCharacterExtents" || member == "GetRangeExtents") {
        const bool range = member == "GetRangeExtents";
        std::int32_t start = 0;
        std::int32_t end = 0;
        std::uint32_t coordinates = 0;
        const bool read =
            range ? takes(call, "iiu") &&
                        sd().sd_bus_message_read(call, "iiu", &start, &end, &coordinates) >= 0
                  : takes(call, "iu") &&
                        sd().sd_bus_message_read(call, "iu", &start, &coordinates) >= 0;
        if (!read) {
            return badArguments(call, range ? "iiu" : "iu");
        }
        if (!knownCoordinates(coordinates)) {
            return unknownCoordinates(call, coordinates);
        }
        if (!range) {
            end = start + 1;
        }
        const std::vector<PixelRect>& boxes = geometryOf(object).characters;
        const int count = static_cast<int>(boxes.size());
        if (start > end) {
            std::swap(start, end);
        }
        PixelRect box;
        for (int c = std::max(0, start); c < std::min(end, count); ++c) {
            box = unite(box, boxes[static_cast<std::size_t>(c)]);
        }
        if (box.height > 0) {
            box = inCoordinates(object, box, coordinates);
        }
        return reply(call, "iiii", box.x, box.y, box.width, box.height);
    }
    if (member == "GetOffsetAtPoint") {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::uint32_t coordinates = 0;
        if (const std::optional<int> refused = takePoint(call, x, y, coordinates)) {
            return *refused;
        }
        const std::vector<PixelRect>& boxes = geometryOf(object).characters;
        std::int32_t found = -1;
        for (std::size_t c = 0; c < boxes.size() && found < 0; ++c) {
            const PixelRect box = inCoordinates(object, boxes[c], coordinates);
            if (x >= box.x && x < box.right() && y >= box.y && y < box.bottom()) {
                found = static_cast<std::int32_t>(c);
            }
        }
        return reply(call, "i", found);
    }
    if (member == "GetAttributeRun" || member == "GetAttributes") {
        // One run without attributes over the whole text.
        const bool run = member == "GetAttributeRun";
        std::int32_t offset = 0;
        int defaults = 0;
        const bool read =
            run ? takes(call, "ib") && sd().sd_bus_message_read(call, "ib", &offset, &defaults) >= 0
                : takes(call, "i") && sd().sd_bus_message_read(call, "i", &offset) >= 0;
        if (!read) {
            return badArguments(call, run ? "ib" : "i");
        }
        return reply(call, "a{ss}ii", 0, 0, characterCount(text));
    }
    if (member == "GetAttributeValue") {
        std::int32_t offset = 0;
        const char* name = nullptr;
        if (!takes(call, "is") || sd().sd_bus_message_read(call, "is", &offset, &name) < 0) {
            return badArguments(call, "is");
        }
        return reply(call, "s", "");
    }
    if (member == "GetSelection" || member == "SetCaretOffset") {
        std::int32_t index = 0;
        if (!takes(call, "i") || sd().sd_bus_message_read(call, "i", &index) < 0) {
            return badArguments(call, "i");
        }
        // Nothing is selected, and the texts have no caret.
        return member == "GetSelection" ? reply(call, "ii", 0, 0) : reply(call, "b", 0);
    }
    if (!takes(call, "")) {
        return member == "GetCharacterCount" || member == "GetCaretOffset" ||
                       member == "GetNSelections" || member == "GetDefaultAttributes" ||
                       member == "GetDefaultAttributeSet"
                   ? badArguments(call, "")
                   : unknownMethod(call, member);
    }
    if (member == "GetCharacterCount") {
        return reply(call, "i", characterCount(text));
    }
    if (member == "GetCaretOffset") {
        return reply(call, "i", -1);
    }
    if (member == "GetNSelections") {
        return reply(call, "i", 0);
    }
    if (member == "GetDefaultAttributes" || member == "GetDefaultAttributeSet") {
        return reply(call, "a{ss}", 0);
    }
    return unknownMethod(call, member);
}

int AtspiBridge::State::onMethod(sd_bus_message* call, void* self, sd_bus_error*) {
    if (sd().sd_bus_message_is_method_call(call, nullptr, nullptr) <= 0) {
        return 0;
    }
    State& state = *static_cast<State*>(self);
    if (!state.mayAnswer(call)) {
        return 1; // dropped: the caller has more answers waiting than it reads
    }
    const int r = state.answer(call);
    return r < 0 ? r : 1;
}

bool AtspiBridge::State::mayAnswer(sd_bus_message* call) {
    std::uint64_t queued = 0;
    if (sd().sd_bus_get_n_queued_write(bus, &queued) < 0 || queued == 0) {
        answersQueued.clear(); // all written: every caller starts afresh
        return true;
    }
    if (queued >= MaxQueuedAnswers) {
        return false;
    }
    const char* sender = sd().sd_bus_message_get_sender(call);
    int& count = answersQueued[sender == nullptr ? std::string() : std::string(sender)];
    if (count >= MaxQueuedAnswersPerCaller) {
        return false;
    }
    ++count;
    return true;
}

// Readers may ask for every object at once; they are told of none, and ask for each.
int AtspiBridge::State::onCacheMethod(sd_bus_message* call, void*, sd_bus_error*) {
    if (sd().sd_bus_message_is_method_call(call, "org.a11y.atspi.Cache", "GetItems") <= 0) {
        return 0;
    }
    const int r = reply(call, "a((so)(so)(so)iiassusau)", 0);
    return r < 0 ? r : 1;
}

int AtspiBridge::State::answer(sd_bus_message* call) {
    Object object;
    if (!find(sd().sd_bus_message_get_path(call), object)) {
        return sd().sd_bus_reply_method_errorf(call, UnknownObject, "no such object");
    }
    const char* interfaceName = sd().sd_bus_message_get_interface(call);
    const char* memberName = sd().sd_bus_message_get_member(call);
    const std::string_view interface =
        interfaceName == nullptr ? AccessibleInterface : interfaceName;
    const std::string_view member = memberName == nullptr ? "" : memberName;
    if (interface == PropertiesInterface) {
        if (member == "Get" && takes(call, "ss")) {
            return replyProperties(call, object, false);
        }
        if (member == "GetAll" && takes(call, "s")) {
            return replyProperties(call, object, true);
        }
        if (member == "Set" && object.window < 0 && takes(call, "ssv")) {
            // The registry numbers the application.
            const char* setInterface = nullptr;
            const char* name = nullptr;
            std::int32_t id = 0;
            if (sd().sd_bus_message_read(call, "ss", &setInterface, &name) >= 0 &&
                std::string_view(setInterface) == ApplicationInterface &&
                std::string_view(name) == "Id" &&
                sd().sd_bus_message_read(call, "v", "i", &id) >= 0) {
                applicationId = id;
                return reply(call, nullptr);
            }
        }
        if (member == "Get" || member == "GetAll" || member == "Set") {
            return sd().sd_bus_reply_method_errorf(call, InvalidArgs, "no such property to %s",
                                                   std::string(member).c_str());
        }
        return unknownMethod(call, member);
    }
    if (interface == IntrospectableInterface) {
        if (member != "Introspect") {
            return unknownMethod(call, member);
        }
        if (!takes(call, "")) {
            return badArguments(call, "");
        }
        return reply(call, "s", introspection(object).c_str());
    }
    if (!offers(object, interface)) {
        return unknownMethod(call, member);
    }
    if (interface == AccessibleInterface) {
        return replyAccessible(call, object, member);
    }
    if (interface == ComponentInterface) {
        return replyComponent(call, object, member);
    }
    if (interface == ActionInterface) {
        return replyAction(call, object, member);
    }
    if (interface == TextInterface) {
        return replyText(call, object, member);
    }
    if (interface == ApplicationInterface && member == "GetLocale") {
        return reply(call, "s", "it_IT.UTF-8");
    }
    return unknownMethod(call, member);
}

} // namespace platform::linux_backend
