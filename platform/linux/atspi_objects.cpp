// The program's objects on the accessibility bus as AT-SPI sees them: their paths, places in
// the tree, roles, names, interfaces, states and extents.
#include "platform/linux/atspi_bridge_state.h"

#include <algorithm>

namespace platform::linux_backend {

using namespace atspi;

bool AtspiBridge::State::find(const char* path, Object& object) const {
    if (path == nullptr) {
        return false;
    }
    const std::string_view whole(path);
    if (whole == RootPath) {
        object = Object{};
        return true;
    }
    const std::string_view prefix(PathPrefix);
    if (whole.size() <= prefix.size() + 1 || whole.substr(0, prefix.size()) != prefix ||
        whole[prefix.size()] != '/') {
        return false;
    }
    const std::string_view rest = whole.substr(prefix.size() + 1);
    for (std::size_t w = 0; w < windows.size(); ++w) {
        const std::string& windowPrefix = windows[w]->prefix;
        if (rest.size() <= windowPrefix.size() ||
            rest.substr(0, windowPrefix.size()) != windowPrefix) {
            continue;
        }
        const std::string_view digits = rest.substr(windowPrefix.size());
        if (digits.size() > 4 || (digits.size() > 1 && digits[0] == '0')) {
            continue;
        }
        int node = 0;
        bool number = true;
        for (const char c : digits) {
            number = number && c >= '0' && c <= '9';
            node = node * 10 + (c - '0');
        }
        if (number && node < windows[w]->tree.size()) {
            object = Object{static_cast<int>(w), node};
            return true;
        }
    }
    return false;
}

int AtspiBridge::State::appendReference(sd_bus_message* m, const Object& object) const {
    std::string path;
    if (object.window == Object::Nothing) {
        path = NullPath;
    } else if (object.window == Object::Desktop) {
        path = RootPath; // the desktop, at the registry
    } else if (object.window == Object::Application) {
        path = RootPath;
    } else {
        path = windows[static_cast<std::size_t>(object.window)]->path(object.node);
    }
    const char* name = object.window == Object::Nothing   ? ""
                       : object.window == Object::Desktop ? Registry
                                                          : uniqueName();
    int r = sd().sd_bus_message_open_container(m, 'r', "so");
    if (r >= 0) {
        r = sd().sd_bus_message_append(m, "so", name, path.c_str());
    }
    if (r >= 0) {
        r = sd().sd_bus_message_close_container(m);
    }
    return r;
}

Object AtspiBridge::State::parentOf(const Object& object) const {
    if (object.window < 0) {
        // The application's parent is the desktop, which the registry keeps.
        return Object{Object::Desktop, 0};
    }
    if (object.node == 0) {
        return Object{};
    }
    const AccessibleTree& tree = windows[static_cast<std::size_t>(object.window)]->tree;
    return Object{object.window, tree.node(object.node).parent};
}

std::vector<Object> AtspiBridge::State::childrenOf(const Object& object) const {
    std::vector<Object> children;
    if (object.window < 0) {
        for (std::size_t w = 0; w < windows.size(); ++w) {
            children.push_back(Object{static_cast<int>(w), 0});
        }
        return children;
    }
    const AccessibleTree& tree = windows[static_cast<std::size_t>(object.window)]->tree;
    for (const int child : tree.node(object.node).children) {
        children.push_back(Object{object.window, child});
    }
    return children;
}

int AtspiBridge::State::indexInParent(const Object& object) const {
    if (object.window < 0) {
        return -1;
    }
    const Object parent = parentOf(object);
    const std::vector<Object> siblings = childrenOf(parent);
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].window == object.window && siblings[i].node == object.node) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::uint32_t AtspiBridge::State::roleOf(const Object& object) const {
    if (object.window < 0) {
        return RoleApplication;
    }
    return atspiRole(windows[static_cast<std::size_t>(object.window)]->tree.node(object.node).role);
}

const std::string& AtspiBridge::State::nameOf(const Object& object) const {
    static const std::string application = program_invocation_short_name;
    if (object.window < 0) {
        return application;
    }
    return windows[static_cast<std::size_t>(object.window)]
        ->names[static_cast<std::size_t>(object.node)];
}

std::vector<const char*> AtspiBridge::State::interfacesOf(const Object& object) const {
    std::vector<const char*> interfaces{AccessibleInterface};
    if (object.window < 0) {
        interfaces.push_back(ApplicationInterface);
        return interfaces;
    }
    interfaces.push_back(ComponentInterface);
    const ExportedWindow& window = *windows[static_cast<std::size_t>(object.window)];
    if (object.node == window.tree.button()) {
        interfaces.push_back(ActionInterface);
    }
    if (hasText(window.tree.node(object.node).role)) {
        interfaces.push_back(TextInterface);
    }
    return interfaces;
}

int AtspiBridge::State::headingLevelOf(const Object& object) const {
    if (object.window < 0) {
        return 0;
    }
    return windows[static_cast<std::size_t>(object.window)]->tree.node(object.node).headingLevel;
}

// The relation set: a(ua(so)), the label of this object and the objects it labels.
int AtspiBridge::State::appendRelations(sd_bus_message* m, const Object& object) const {
    int r = sd().sd_bus_message_open_container(m, 'a', "(ua(so))");
    if (object.window >= 0) {
        const AccessibleNode& node =
            windows[static_cast<std::size_t>(object.window)]->tree.node(object.node);
        const auto relation = [&](std::uint32_t kind, const std::vector<int>& targets) {
            if (r < 0 || targets.empty()) {
                return;
            }
            r = sd().sd_bus_message_open_container(m, 'r', "ua(so)");
            r = r < 0 ? r : sd().sd_bus_message_append(m, "u", kind);
            r = r < 0 ? r : sd().sd_bus_message_open_container(m, 'a', "(so)");
            for (const int target : targets) {
                r = r < 0 ? r : appendReference(m, Object{object.window, target});
            }
            r = r < 0 ? r : sd().sd_bus_message_close_container(m);
            r = r < 0 ? r : sd().sd_bus_message_close_container(m);
        };
        relation(RelationLabelledBy,
                 node.labelledBy < 0 ? std::vector<int>{} : std::vector<int>{node.labelledBy});
        relation(RelationLabelFor, node.labelFor);
    }
    return r < 0 ? r : sd().sd_bus_message_close_container(m);
}

bool AtspiBridge::State::offers(const Object& object, std::string_view interface) const {
    const std::vector<const char*> interfaces = interfacesOf(object);
    return std::find(interfaces.begin(), interfaces.end(), interface) != interfaces.end();
}

void AtspiBridge::State::stateOf(const Object& object, std::uint32_t (&states)[2]) const {
    states[0] = states[1] = 0;
    const auto set = [&states](int state) { states[state / 32] |= 1u << (state % 32); };
    if (object.window < 0) {
        return;
    }
    const ExportedWindow& window = *windows[static_cast<std::size_t>(object.window)];
    const AccessibleNode& node = window.tree.node(object.node);
    for (const int state : {StateShowing, StateVisible}) {
        set(state);
    }
    if (window.available || object.node != window.tree.button()) {
        set(StateEnabled);
        set(StateSensitive);
    }
    if (object.node == 0) {
        if (window.active) {
            set(StateActive);
        }
        if (node.role == AccessibleRole::Alert) {
            set(StateModal);
        }
    }
    if (node.focusable) {
        set(StateFocusable);
        if (window.active && window.focused && object.node == window.tree.button()) {
            set(StateFocused);
        }
    }
    if (node.readOnly) {
        set(StateReadOnly);
    }
}

namespace {

// A rectangle of the window's pixels in units of its coordinates: each edge to the nearest unit.
PixelRect inUnits(PixelRect rect, int scale120) {
    if (scale120 == 120 || scale120 <= 0) {
        return rect;
    }
    auto unit = [scale120](int pixels) {
        const std::int64_t scaled = std::int64_t{pixels} * 120;
        return static_cast<int>((scaled >= 0 ? scaled + scale120 / 2 : scaled - scale120 / 2) /
                                scale120);
    };
    const int left = unit(rect.x);
    const int top = unit(rect.y);
    return {left, top, unit(rect.right()) - left, unit(rect.bottom()) - top};
}

} // namespace

PixelRect AtspiBridge::State::screenRect(const Object& object) const {
    const ExportedWindow& window = *windows[static_cast<std::size_t>(object.window)];
    PixelRect rect = inUnits(window.tree.node(object.node).rect, window.scale120);
    // Without a display (on Wayland) no client knows where its window is: the window's own
    // coordinates stand.
    const PixelRect origin = windowOrigin(window);
    rect.x += origin.x;
    rect.y += origin.y;
    return rect;
}

PixelRect AtspiBridge::State::extentsOf(const Object& object, std::uint32_t coordinates) const {
    if (object.window < 0) {
        return {};
    }
    const ExportedWindow& window = *windows[static_cast<std::size_t>(object.window)];
    const AccessibleTree& tree = window.tree;
    PixelRect rect = inUnits(tree.node(object.node).rect, window.scale120);
    switch (coordinates) {
    case ScreenCoordinates:
        return screenRect(object);
    case ParentCoordinates: {
        if (object.node == 0) {
            return screenRect(object);
        }
        const PixelRect parent =
            inUnits(tree.node(tree.node(object.node).parent).rect, window.scale120);
        rect.x -= parent.x;
        rect.y -= parent.y;
        return rect;
    }
    default:
        return rect; // the window's client area is where its coordinates start
    }
}

PixelRect AtspiBridge::State::windowOrigin(const ExportedWindow& window) const {
    int x = 0;
    int y = 0;
    if (display == nullptr || !display->windowOrigin(window.id, x, y)) {
        x = y = 0;
    }
    return {x, y, 0, 0};
}

PixelRect AtspiBridge::State::inCoordinates(const Object& object, PixelRect rect,
                                            std::uint32_t coordinates) const {
    const ExportedWindow& window = *windows[static_cast<std::size_t>(object.window)];
    rect = inUnits(rect, window.scale120);
    if (coordinates == ScreenCoordinates ||
        (coordinates == ParentCoordinates && object.node == 0)) {
        const PixelRect origin = windowOrigin(window);
        rect.x += origin.x;
        rect.y += origin.y;
    } else if (coordinates == ParentCoordinates) {
        const PixelRect parent =
            inUnits(window.tree.node(window.tree.node(object.node).parent).rect, window.scale120);
        rect.x -= parent.x;
        rect.y -= parent.y;
    }
    return rect;
}

const TextGeometry& AtspiBridge::State::geometryOf(const Object& object) {
    ExportedWindow& window = *windows[static_cast<std::size_t>(object.window)];
    if (window.geometry.size() != window.tree.nodes().size()) {
        window.geometry.assign(window.tree.nodes().size(), std::nullopt);
    }
    std::optional<TextGeometry>& geometry = window.geometry[static_cast<std::size_t>(object.node)];
    if (!geometry) {
        geometry.emplace();
        const AccessibleNode& node = window.tree.node(object.node);
        if (window.renderer && measure && node.control >= 0) {
            const FormDescription& form = *window.tree.form();
            measure([&](Canvas& canvas) {
                *geometry = layOutSpokenText(canvas, *window.renderer, window.state,
                                             form.controls[static_cast<std::size_t>(node.control)],
                                             node.control, node.name);
            });
        }
    }
    return *geometry;
}

} // namespace platform::linux_backend
