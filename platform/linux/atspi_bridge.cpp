#include "platform/linux/atspi_bridge.h"

#include <X11/Xatom.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

namespace platform::linux_backend {

namespace {

// sd-bus, found in libsystemd when a bus is there; never linked, so that a program nobody
// reads does not load it.
#define PRAVELON_SD_BUS_CALLS(X)                                                                   \
    X(sd_bus_new)                                                                                  \
    X(sd_bus_set_address)                                                                          \
    X(sd_bus_set_bus_client)                                                                       \
    X(sd_bus_start)                                                                                \
    X(sd_bus_open_user)                                                                            \
    X(sd_bus_flush_close_unref)                                                                    \
    X(sd_bus_get_fd)                                                                               \
    X(sd_bus_get_events)                                                                           \
    X(sd_bus_get_timeout)                                                                          \
    X(sd_bus_get_unique_name)                                                                      \
    X(sd_bus_process)                                                                              \
    X(sd_bus_is_ready)                                                                             \
    X(sd_bus_flush)                                                                                \
    X(sd_bus_add_fallback)                                                                         \
    X(sd_bus_add_object)                                                                           \
    X(sd_bus_slot_unref)                                                                           \
    X(sd_bus_call_async)                                                                           \
    X(sd_bus_send)                                                                                 \
    X(sd_bus_message_new_method_call)                                                              \
    X(sd_bus_message_new_method_return)                                                            \
    X(sd_bus_message_new_signal)                                                                   \
    X(sd_bus_message_set_auto_start)                                                               \
    X(sd_bus_message_unref)                                                                        \
    X(sd_bus_message_append)                                                                       \
    X(sd_bus_message_append_basic)                                                                 \
    X(sd_bus_message_open_container)                                                               \
    X(sd_bus_message_close_container)                                                              \
    X(sd_bus_message_read)                                                                         \
    X(sd_bus_message_read_basic)                                                                   \
    X(sd_bus_message_enter_container)                                                              \
    X(sd_bus_message_exit_container)                                                               \
    X(sd_bus_message_is_method_call)                                                               \
    X(sd_bus_message_is_method_error)                                                              \
    X(sd_bus_message_get_path)                                                                     \
    X(sd_bus_message_get_interface)                                                                \
    X(sd_bus_message_get_member)                                                                   \
    X(sd_bus_message_has_signature)                                                                \
    X(sd_bus_reply_method_errorf)

struct SdBus {
#define PRAVELON_DECLARE(name) decltype(&::name) name = nullptr;
    PRAVELON_SD_BUS_CALLS(PRAVELON_DECLARE)
#undef PRAVELON_DECLARE
    bool loaded = false;

    static const SdBus& get() {
        static const SdBus library = load();
        return library;
    }

  private:
    static SdBus load() {
        SdBus calls;
        void* handle = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            return calls;
        }
        bool all = true;
#define PRAVELON_FIND(name)                                                                        \
    calls.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                        \
    all = all && calls.name != nullptr;
        PRAVELON_SD_BUS_CALLS(PRAVELON_FIND)
#undef PRAVELON_FIND
        calls.loaded = all;
        return calls;
    }
};

const SdBus& sd() {
    return SdBus::get();
}

constexpr const char* PathPrefix = "/org/a11y/atspi/accessible";
constexpr const char* RootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* CachePath = "/org/a11y/atspi/cache";
constexpr const char* NullPath = "/org/a11y/atspi/null";
constexpr const char* Registry = "org.a11y.atspi.Registry";

constexpr const char* AccessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* ApplicationInterface = "org.a11y.atspi.Application";
constexpr const char* ComponentInterface = "org.a11y.atspi.Component";
constexpr const char* ActionInterface = "org.a11y.atspi.Action";
constexpr const char* TextInterface = "org.a11y.atspi.Text";
constexpr const char* PropertiesInterface = "org.freedesktop.DBus.Properties";

constexpr const char* UnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
constexpr const char* UnknownObject = "org.freedesktop.DBus.Error.UnknownObject";
constexpr const char* UnknownProperty = "org.freedesktop.DBus.Error.UnknownProperty";
constexpr const char* InvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";

// The action the button offers; screen readers ask for it by this name.
constexpr const char* ClickAction = "click";

// AT-SPI's numbers.
enum AtspiRole : std::uint32_t {
    RoleAlert = 2,
    RoleFrame = 23,
    RoleImage = 27,
    RoleLabel = 29,
    RolePanel = 39,
    RolePushButton = 43,
    RoleApplication = 75,
    RoleHeading = 83,
};
enum AtspiState : int {
    StateActive = 1,
    StateEnabled = 8,
    StateFocusable = 11,
    StateFocused = 12,
    StateModal = 16,
    StateSensitive = 24,
    StateShowing = 25,
    StateVisible = 30,
    StateReadOnly = 43,
};
enum CoordinateType : std::uint32_t {
    ScreenCoordinates = 0,
    WindowCoordinates = 1,
    ParentCoordinates = 2
};
constexpr std::uint32_t LayerWidget = 3;
constexpr std::uint32_t LayerWindow = 7;

std::uint32_t atspiRole(AccessibleRole role) {
    switch (role) {
    case AccessibleRole::Window:
        return RoleFrame;
    case AccessibleRole::Alert:
        return RoleAlert;
    case AccessibleRole::Heading:
        return RoleHeading;
    case AccessibleRole::Text:
        return RoleLabel;
    case AccessibleRole::Image:
        return RoleImage;
    case AccessibleRole::PushButton:
        return RolePushButton;
    case AccessibleRole::Grouping:
    case AccessibleRole::Hidden:
        break;
    }
    return RolePanel;
}

const char* roleName(std::uint32_t role) {
    switch (role) {
    case RoleAlert:
        return "alert";
    case RoleFrame:
        return "frame";
    case RoleImage:
        return "image";
    case RoleLabel:
        return "label";
    case RolePushButton:
        return "push button";
    case RoleApplication:
        return "application";
    case RoleHeading:
        return "heading";
    default:
        return "panel";
    }
}

bool hasText(AccessibleRole role) {
    return role == AccessibleRole::Heading || role == AccessibleRole::Text;
}

// A text's length and parts in characters (code points), as AT-SPI counts them.
int characterCount(std::string_view utf8) {
    int count = 0;
    for (const char c : utf8) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

std::string characters(std::string_view utf8, int start, int end) {
    const int count = characterCount(utf8);
    if (end < 0 || end > count) {
        end = count;
    }
    start = std::max(0, std::min(start, end));
    std::size_t from = utf8.size();
    std::size_t to = utf8.size();
    int at = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) {
            continue;
        }
        if (at == start && from == utf8.size()) {
            from = i;
        }
        if (at == end) {
            to = i;
            break;
        }
        ++at;
    }
    return std::string(utf8.substr(std::min(from, to), to - std::min(from, to)));
}

std::uint64_t nowMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

int millisecondsUntil(sd_bus* bus) {
    std::uint64_t when = 0;
    if (bus == nullptr || sd().sd_bus_get_timeout(bus, &when) <= 0 || when == UINT64_MAX) {
        return -1;
    }
    const std::uint64_t now = nowMicroseconds();
    return when <= now
               ? 0
               : static_cast<int>(std::min<std::uint64_t>((when - now + 999) / 1000, 60000));
}

struct ExportedWindow {
    Window id = 0;
    std::string prefix; // of its nodes' paths
    AccessibleTree tree;
    std::vector<std::string> names; // the nodes' names in UTF-8
    std::function<void()> click;
    bool active = false;
    bool focused = false;

    ExportedWindow(Window window, std::string pathPrefix, const FormDescription& form,
                   std::function<void()> onClick)
        : id(window), prefix(std::move(pathPrefix)), tree(form), click(std::move(onClick)) {
        for (const AccessibleNode& node : tree.nodes()) {
            names.push_back(toUtf8(node.name));
        }
    }

    std::string path(int node) const {
        return std::string(PathPrefix) + "/" + prefix + std::to_string(node);
    }
};

// A node: of window `window` (its position), the application itself (window -1), no object
// (-2), or the registry's desktop (-3).
struct Object {
    int window = -1;
    int node = 0;
};

} // namespace

struct AtspiBridge::State {
    Display* display;
    Window root;
    bool started = false;
    Atom busProperty = None;

    sd_bus* session = nullptr; // only while it is asked for the accessibility bus
    sd_bus* bus = nullptr;     // the accessibility bus
    sd_bus_slot* objects = nullptr;
    sd_bus_slot* cache = nullptr;
    bool embedPending = false; // Embed goes once the bus has named the program
    bool registered = false;
    std::int32_t applicationId = 0;

    std::vector<std::unique_ptr<ExportedWindow>> windows;
    unsigned windowsMade = 0;
    std::vector<Window> clicks; // asked for through the bus, run once the replies are sent

    State(Display* d, Window r) : display(d), root(r) {}
    ~State() {
        closeBus();
        closeSession();
    }

    // Finding the bus.
    std::string busAddressFromRoot();
    bool sessionBusMayBeThere() const;
    void askSessionBus();
    void connect(const std::string& address);
    void embed();
    void closeBus();
    void closeSession();
    static int onNameOwned(sd_bus_message* reply, void* self, sd_bus_error*);
    static int onBusAddress(sd_bus_message* reply, void* self, sd_bus_error*);
    static int onEmbedded(sd_bus_message* reply, void* self, sd_bus_error*);

    // The objects.
    static int onMethod(sd_bus_message* call, void* self, sd_bus_error*);
    static int onCacheMethod(sd_bus_message* call, void* self, sd_bus_error*);
    int answer(sd_bus_message* call);
    bool find(const char* path, Object& object) const;
    ExportedWindow* windowOf(Window id);
    const char* uniqueName() const;
    int appendReference(sd_bus_message* m, const Object& object) const;
    Object parentOf(const Object& object) const;
    std::vector<Object> childrenOf(const Object& object) const;
    int indexInParent(const Object& object) const;
    std::uint32_t roleOf(const Object& object) const;
    const std::string& nameOf(const Object& object) const;
    std::vector<const char*> interfacesOf(const Object& object) const;
    void stateOf(const Object& object, std::uint32_t (&states)[2]) const;
    PixelRect extentsOf(const Object& object, std::uint32_t coordinates) const;
    PixelRect screenRect(const Object& object) const;

    int property(sd_bus_message* m, const Object& object, std::string_view interface,
                 std::string_view name);
    int replyProperties(sd_bus_message* call, const Object& object, bool all);
    int replyAccessible(sd_bus_message* call, const Object& object, std::string_view member);
    int replyComponent(sd_bus_message* call, const Object& object, std::string_view member);
    int replyAction(sd_bus_message* call, const Object& object, std::string_view member);
    int replyText(sd_bus_message* call, const Object& object, std::string_view member);

    // Events.
    void emit(const std::string& path, const char* interface, const char* member,
              const char* detail, int detail1, int detail2, const std::string& text);
    void emitState(const ExportedWindow& window, int node, const char* state, bool on);
};

std::string AtspiBridge::State::busAddressFromRoot() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string address;
    if (XGetWindowProperty(display, root, busProperty, 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 8) {
        address.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return address;
}

bool AtspiBridge::State::sessionBusMayBeThere() const {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat socket {};
    return runtime != nullptr && *runtime != '\0' &&
           stat((std::string(runtime) + "/bus").c_str(), &socket) == 0;
}

void AtspiBridge::State::askSessionBus() {
    if (session != nullptr || bus != nullptr || !sessionBusMayBeThere() || !sd().loaded) {
        return;
    }
    if (sd().sd_bus_open_user(&session) < 0) {
        session = nullptr;
        return;
    }
    // Whether the bus is there: NameHasOwner never starts a service.
    sd_bus_message* call = nullptr;
    if (sd().sd_bus_message_new_method_call(session, &call, "org.freedesktop.DBus",
                                            "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                            "NameHasOwner") < 0) {
        closeSession();
        return;
    }
    const bool sent = sd().sd_bus_message_append(call, "s", "org.a11y.Bus") >= 0 &&
                      sd().sd_bus_call_async(session, nullptr, call, onNameOwned, this, 0) >= 0;
    sd().sd_bus_message_unref(call);
    if (!sent) {
        closeSession();
    }
}

int AtspiBridge::State::onNameOwned(sd_bus_message* reply, void* self, sd_bus_error*) {
    State& state = *static_cast<State*>(self);
    int owned = 0;
    if (sd().sd_bus_message_is_method_error(reply, nullptr) ||
        sd().sd_bus_message_read(reply, "b", &owned) < 0 || !owned) {
        state.closeSession();
        return 0;
    }
    sd_bus_message* call = nullptr;
    if (sd().sd_bus_message_new_method_call(state.session, &call, "org.a11y.Bus", "/org/a11y/bus",
                                            "org.a11y.Bus", "GetAddress") < 0) {
        state.closeSession();
        return 0;
    }
    // Should the bus go in between, it is not started for us.
    sd().sd_bus_message_set_auto_start(call, 0);
    if (sd().sd_bus_call_async(state.session, nullptr, call, onBusAddress, self, 0) < 0) {
        state.closeSession();
    }
    sd().sd_bus_message_unref(call);
    return 0;
}

int AtspiBridge::State::onBusAddress(sd_bus_message* reply, void* self, sd_bus_error*) {
    State& state = *static_cast<State*>(self);
    const char* address = nullptr;
    std::string found;
    if (!sd().sd_bus_message_is_method_error(reply, nullptr) &&
        sd().sd_bus_message_read(reply, "s", &address) >= 0 && address != nullptr) {
        found = address;
    }
    // Done with the session bus; sd_bus_process still holds it until this call returns.
    state.closeSession();
    if (!found.empty()) {
        state.connect(found);
    }
    return 0;
}

void AtspiBridge::State::closeSession() {
    if (session != nullptr) {
        sd().sd_bus_flush_close_unref(session);
        session = nullptr;
    }
}

void AtspiBridge::State::connect(const std::string& address) {
    if (bus != nullptr || !sd().loaded) {
        return;
    }
    if (sd().sd_bus_new(&bus) < 0) {
        bus = nullptr;
        return;
    }
    const bool ready = sd().sd_bus_set_address(bus, address.c_str()) >= 0 &&
                       sd().sd_bus_set_bus_client(bus, 1) >= 0 && sd().sd_bus_start(bus) >= 0 &&
                       sd().sd_bus_add_fallback(bus, &objects, PathPrefix, onMethod, this) >= 0 &&
                       sd().sd_bus_add_object(bus, &cache, CachePath, onCacheMethod, this) >= 0;
    if (!ready) {
        closeBus();
        return;
    }
    // The connection is made while the program goes on; once the bus has given the program its
    // name, Embed tells the registry where the program's root is.
    embedPending = true;
}

void AtspiBridge::State::embed() {
    embedPending = false;
    sd_bus_message* call = nullptr;
    bool sent = false;
    if (sd().sd_bus_message_new_method_call(bus, &call, Registry, RootPath, "org.a11y.atspi.Socket",
                                            "Embed") >= 0) {
        // The application's root, by the bus's name for the program and the root's path.
        sent = sd().sd_bus_message_open_container(call, 'r', "so") >= 0 &&
               sd().sd_bus_message_append(call, "so", uniqueName(), RootPath) >= 0 &&
               sd().sd_bus_message_close_container(call) >= 0 &&
               sd().sd_bus_call_async(bus, nullptr, call, onEmbedded, this, 0) >= 0;
    }
    if (call != nullptr) {
        sd().sd_bus_message_unref(call);
    }
    if (!sent) {
        closeBus();
    }
}

int AtspiBridge::State::onEmbedded(sd_bus_message* reply, void* self, sd_bus_error*) {
    State& state = *static_cast<State*>(self);
    state.registered = !sd().sd_bus_message_is_method_error(reply, nullptr);
    return 0;
}

void AtspiBridge::State::closeBus() {
    for (sd_bus_slot** slot : {&objects, &cache}) {
        if (*slot != nullptr) {
            sd().sd_bus_slot_unref(*slot);
            *slot = nullptr;
        }
    }
    if (bus != nullptr) {
        sd().sd_bus_flush_close_unref(bus);
        bus = nullptr;
    }
    registered = false;
    embedPending = false;
}

const char* AtspiBridge::State::uniqueName() const {
    const char* name = nullptr;
    if (bus == nullptr || sd().sd_bus_get_unique_name(bus, &name) < 0 || name == nullptr) {
        return "";
    }
    return name;
}

ExportedWindow* AtspiBridge::State::windowOf(Window id) {
    for (auto& window : windows) {
        if (window->id == id) {
            return window.get();
        }
    }
    return nullptr;
}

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
    if (object.window == -2) {
        path = NullPath;
    } else if (object.window == -3) {
        path = RootPath; // the desktop, at the registry
    } else if (object.window < 0) {
        path = RootPath;
    } else {
        path = windows[static_cast<std::size_t>(object.window)]->path(object.node);
    }
    const char* name = object.window == -2 ? "" : object.window == -3 ? Registry : uniqueName();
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
        return Object{-3, 0}; // the application's parent is the desktop, which the registry keeps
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

void AtspiBridge::State::stateOf(const Object& object, std::uint32_t (&states)[2]) const {
    states[0] = states[1] = 0;
    const auto set = [&states](int state) { states[state / 32] |= 1u << (state % 32); };
    if (object.window < 0) {
        return;
    }
    const ExportedWindow& window = *windows[static_cast<std::size_t>(object.window)];
    const AccessibleNode& node = window.tree.node(object.node);
    for (const int state : {StateEnabled, StateSensitive, StateShowing, StateVisible}) {
        set(state);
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

PixelRect AtspiBridge::State::screenRect(const Object& object) const {
    const ExportedWindow& window = *windows[static_cast<std::size_t>(object.window)];
    PixelRect rect = window.tree.node(object.node).rect;
    int x = 0;
    int y = 0;
    Window child = 0;
    if (XTranslateCoordinates(display, window.id, root, 0, 0, &x, &y, &child)) {
        rect.x += x;
        rect.y += y;
    }
    return rect;
}

PixelRect AtspiBridge::State::extentsOf(const Object& object, std::uint32_t coordinates) const {
    if (object.window < 0) {
        return {};
    }
    const AccessibleTree& tree = windows[static_cast<std::size_t>(object.window)]->tree;
    PixelRect rect = tree.node(object.node).rect;
    switch (coordinates) {
    case ScreenCoordinates:
        return screenRect(object);
    case ParentCoordinates: {
        if (object.node == 0) {
            return screenRect(object);
        }
        const PixelRect& parent = tree.node(tree.node(object.node).parent).rect;
        rect.x -= parent.x;
        rect.y -= parent.y;
        return rect;
    }
    default:
        return rect; // the window's client area is where its coordinates start
    }
}

// Appends the value of one property as a variant; 0 when the object has no such property.
int AtspiBridge::State::property(sd_bus_message* m, const Object& object,
                                 std::string_view interface, std::string_view name) {
    const auto text = [m](const char* value) {
        return sd().sd_bus_message_append(m, "v", "s", value);
    };
    const auto number = [m](std::int32_t value) {
        return sd().sd_bus_message_append(m, "v", "i", value);
    };
    const std::vector<const char*> interfaces = interfacesOf(object);
    bool offered = false;
    for (const char* offeredInterface : interfaces) {
        offered = offered || interface == offeredInterface;
    }
    if (!offered) {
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
            }
            if (r == 0) {
                break; // the object does not offer the interface: nothing to tell
            }
            if (r >= 0) {
                r = sd().sd_bus_message_close_container(reply);
            }
        }
        if (r == 0 && !names.empty()) {
            sd().sd_bus_message_unref(reply);
            if (sd().sd_bus_message_new_method_return(call, &reply) < 0) {
                return -ENOMEM;
            }
            r = sd().sd_bus_message_open_container(reply, 'a', "{sv}");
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

// Replies with the values (sd-bus's types and arguments).
template <typename... Values> int reply(sd_bus_message* call, const char* types, Values... values) {
    sd_bus_message* m = nullptr;
    int r = sd().sd_bus_message_new_method_return(call, &m);
    if (r < 0) {
        return r;
    }
    if (types != nullptr) {
        r = sd().sd_bus_message_append(m, types, values...);
    }
    if (r >= 0) {
        r = sd().sd_bus_send(nullptr, m, nullptr);
    }
    sd().sd_bus_message_unref(m);
    return r;
}

int unknownMethod(sd_bus_message* call, std::string_view member) {
    const std::string name(member);
    return sd().sd_bus_reply_method_errorf(call, UnknownMethod, "no method %s", name.c_str());
}

int badArguments(sd_bus_message* call, const char* expected) {
    return sd().sd_bus_reply_method_errorf(call, InvalidArgs, "expected (%s)", expected);
}

// Whether the call carries these arguments exactly.
bool takes(sd_bus_message* call, const char* signature) {
    return sd().sd_bus_message_has_signature(call, signature) > 0;
}

} // namespace

int AtspiBridge::State::replyAccessible(sd_bus_message* call, const Object& object,
                                        std::string_view member) {
    const auto referenceReply = [this, call](const Object& target) {
        sd_bus_message* m = nullptr;
        int r = sd().sd_bus_message_new_method_return(call, &m);
        if (r < 0) {
            return r;
        }
        r = appendReference(m, target);
        if (r >= 0) {
            r = sd().sd_bus_send(nullptr, m, nullptr);
        }
        sd().sd_bus_message_unref(m);
        return r;
    };
    if (member == "GetChildAtIndex") {
        std::int32_t index = 0;
        if (!takes(call, "i") || sd().sd_bus_message_read(call, "i", &index) < 0) {
            return badArguments(call, "i");
        }
        const std::vector<Object> children = childrenOf(object);
        if (index < 0 || static_cast<std::size_t>(index) >= children.size()) {
            return referenceReply(Object{-2, 0});
        }
        return referenceReply(children[static_cast<std::size_t>(index)]);
    }
    if (!takes(call, "")) {
        return badArguments(call, "");
    }
    if (member == "GetChildren") {
        sd_bus_message* m = nullptr;
        int r = sd().sd_bus_message_new_method_return(call, &m);
        if (r < 0) {
            return r;
        }
        r = sd().sd_bus_message_open_container(m, 'a', "(so)");
        for (const Object& child : childrenOf(object)) {
            if (r >= 0) {
                r = appendReference(m, child);
            }
        }
        if (r >= 0) {
            r = sd().sd_bus_message_close_container(m);
        }
        if (r >= 0) {
            r = sd().sd_bus_send(nullptr, m, nullptr);
        }
        sd().sd_bus_message_unref(m);
        return r;
    }
    if (member == "GetIndexInParent") {
        return reply(call, "i", static_cast<std::int32_t>(indexInParent(object)));
    }
    if (member == "GetRelationSet") {
        return reply(call, "a(ua(so))", 0);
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
        return reply(call, "a{ss}", 0);
    }
    if (member == "GetApplication") {
        return referenceReply(Object{});
    }
    if (member == "GetInterfaces") {
        sd_bus_message* m = nullptr;
        int r = sd().sd_bus_message_new_method_return(call, &m);
        if (r < 0) {
            return r;
        }
        r = sd().sd_bus_message_open_container(m, 'a', "s");
        for (const char* interface : interfacesOf(object)) {
            if (r >= 0) {
                r = sd().sd_bus_message_append(m, "s", interface);
            }
        }
        if (r >= 0) {
            r = sd().sd_bus_message_close_container(m);
        }
        if (r >= 0) {
            r = sd().sd_bus_send(nullptr, m, nullptr);
        }
        sd().sd_bus_message_unref(m);
        return r;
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
        if (!takes(call, "iiu") ||
            sd().sd_bus_message_read(call, "iiu", &x, &y, &coordinates) < 0) {
            return badArguments(call, "iiu");
        }
        const auto inside = [x, y](const PixelRect& r) {
            return x >= r.x && x < r.right() && y >= r.y && y < r.bottom();
        };
        if (member == "Contains") {
            return reply(call, "b", static_cast<int>(inside(extentsOf(object, coordinates))));
        }
        // The child there, if any.
        Object found{-2, 0};
        for (const Object& child : childrenOf(object)) {
            if (inside(extentsOf(child, coordinates == ParentCoordinates ? WindowCoordinates
                                                                         : coordinates))) {
                found = child;
            }
        }
        sd_bus_message* m = nullptr;
        int r = sd().sd_bus_message_new_method_return(call, &m);
        if (r >= 0) {
            r = appendReference(m, found);
        }
        if (r >= 0) {
            r = sd().sd_bus_send(nullptr, m, nullptr);
        }
        if (m != nullptr) {
            sd().sd_bus_message_unref(m);
        }
        return r;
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
    std::int32_t index = 0;
    if (!takes(call, "i") || sd().sd_bus_message_read(call, "i", &index) < 0) {
        return badArguments(call, "i");
    }
    if (member == "DoAction") {
        if (index != 0) {
            return reply(call, "b", 0);
        }
        const ExportedWindow& window = *windows[static_cast<std::size_t>(object.window)];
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

int AtspiBridge::State::replyText(sd_bus_message* call, const Object& object,
                                  std::string_view member) {
    if (member == "GetText") {
        std::int32_t start = 0;
        std::int32_t end = 0;
        if (!takes(call, "ii") || sd().sd_bus_message_read(call, "ii", &start, &end) < 0) {
            return badArguments(call, "ii");
        }
        return reply(call, "s", characters(nameOf(object), start, end).c_str());
    }
    if (member == "GetCharacterCount" && takes(call, "")) {
        return reply(call, "i", characterCount(nameOf(object)));
    }
    if (member == "GetCaretOffset" && takes(call, "")) {
        return reply(call, "i", -1);
    }
    return unknownMethod(call, member);
}

int AtspiBridge::State::onMethod(sd_bus_message* call, void* self, sd_bus_error*) {
    if (sd().sd_bus_message_is_method_call(call, nullptr, nullptr) <= 0) {
        return 0;
    }
    const int r = static_cast<State*>(self)->answer(call);
    return r < 0 ? r : 1;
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
        return sd().sd_bus_reply_method_errorf(call, InvalidArgs, "no such property to %s",
                                               std::string(member).c_str());
    }
    bool offered = false;
    for (const char* each : interfacesOf(object)) {
        offered = offered || interface == each;
    }
    if (!offered) {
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

void AtspiBridge::State::emit(const std::string& path, const char* interface, const char* member,
                              const char* detail, int detail1, int detail2,
                              const std::string& text) {
    if (bus == nullptr) {
        return;
    }
    sd_bus_message* m = nullptr;
    if (sd().sd_bus_message_new_signal(bus, &m, path.c_str(), interface, member) < 0) {
        return;
    }
    int r = sd().sd_bus_message_append(m, "siiv", detail, detail1, detail2, "s", text.c_str());
    if (r >= 0) {
        r = sd().sd_bus_message_append(m, "a{sv}", 0);
    }
    if (r >= 0) {
        sd().sd_bus_send(bus, m, nullptr);
    }
    sd().sd_bus_message_unref(m);
}

void AtspiBridge::State::emitState(const ExportedWindow& window, int node, const char* state,
                                   bool on) {
    emit(window.path(node), "org.a11y.atspi.Event.Object", "StateChanged", state, on ? 1 : 0, 0,
         "");
}

AtspiBridge::AtspiBridge(Display* display, Window root)
    : state_(std::make_unique<State>(display, root)) {}

AtspiBridge::~AtspiBridge() = default;

void AtspiBridge::start() {
    State& s = *state_;
    if (s.started) {
        return;
    }
    s.started = true;
    // Watch for a bus that comes later: the root window's properties, added to what this
    // client already asked of the root window.
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(s.display, s.root, &attributes)) {
        XSelectInput(s.display, s.root, attributes.your_event_mask | PropertyChangeMask);
    }
    // Named once, so that the root window's other property changes are told apart without
    // asking the server.
    s.busProperty = XInternAtom(s.display, "AT_SPI_BUS", False);
    const std::string address = s.busAddressFromRoot();
    if (!address.empty()) {
        s.connect(address);
    } else {
        s.askSessionBus();
    }
}

bool AtspiBridge::rootPropertyChanged(const XPropertyEvent& event) {
    State& s = *state_;
    if (!s.started || event.window != s.root) {
        return false;
    }
    if (event.atom != s.busProperty) {
        return false;
    }
    if (event.state == PropertyNewValue && s.bus == nullptr) {
        const std::string address = s.busAddressFromRoot();
        if (!address.empty()) {
            s.connect(address);
        }
    }
    return true;
}

int AtspiBridge::descriptors(pollfd* out, int room) const {
    const State& s = *state_;
    int count = 0;
    for (sd_bus* bus : {s.bus, s.session}) {
        if (bus == nullptr || count >= room) {
            continue;
        }
        const int fd = sd().sd_bus_get_fd(bus);
        const int events = sd().sd_bus_get_events(bus);
        if (fd < 0 || events < 0) {
            continue;
        }
        out[count++] = pollfd{fd, static_cast<short>(events), 0};
    }
    return count;
}

int AtspiBridge::timeoutMilliseconds() const {
    const State& s = *state_;
    int timeout = -1;
    for (sd_bus* bus : {s.bus, s.session}) {
        const int each = millisecondsUntil(bus);
        if (each >= 0 && (timeout < 0 || each < timeout)) {
            timeout = each;
        }
    }
    return timeout;
}

void AtspiBridge::dispatch() {
    State& s = *state_;
    // Each bus until it has nothing more; a broken one is closed, and the program goes on.
    for (int round = 0; s.session != nullptr && round < 64; ++round) {
        const int r = sd().sd_bus_process(s.session, nullptr);
        if (r < 0) {
            s.closeSession();
        }
        if (r <= 0) {
            break;
        }
    }
    for (int round = 0; s.bus != nullptr && round < 256; ++round) {
        const int r = sd().sd_bus_process(s.bus, nullptr);
        if (r < 0) {
            s.closeBus();
        }
        if (r <= 0) {
            break;
        }
    }
    if (s.bus != nullptr && s.embedPending && sd().sd_bus_is_ready(s.bus) > 0) {
        s.embed();
        sd().sd_bus_process(s.bus, nullptr);
    }
    if (s.clicks.empty()) {
        return;
    }
    if (s.bus != nullptr) {
        sd().sd_bus_flush(s.bus); // the replies first: the click may end the program
    }
    const std::vector<Window> clicks = std::move(s.clicks);
    s.clicks.clear();
    for (const Window id : clicks) {
        if (ExportedWindow* window = s.windowOf(id); window != nullptr && window->click) {
            window->click();
        }
    }
}

bool AtspiBridge::nextEvent(XEvent& event) {
    Display* display = state_->display;
    pollfd waits[3];
    waits[0] = pollfd{ConnectionNumber(display), POLLIN, 0};
    const int buses = descriptors(waits + 1, 2);
    if (buses > 0 && XPending(display) == 0) {
        ::poll(waits, static_cast<nfds_t>(1 + buses), timeoutMilliseconds());
        dispatch();
        if (XPending(display) == 0) {
            return false;
        }
    }
    XNextEvent(display, &event);
    return true;
}

void AtspiBridge::addWindow(Window id, const FormDescription& form, std::function<void()> click) {
    State& s = *state_;
    removeWindow(id);
    std::string prefix = (form.role == AccessibleRole::Alert ? "alert" : "window") +
                         std::to_string(s.windowsMade++) + "_";
    s.windows.push_back(
        std::make_unique<ExportedWindow>(id, std::move(prefix), form, std::move(click)));
    const ExportedWindow& window = *s.windows.back();
    s.emit(RootPath, "org.a11y.atspi.Event.Object", "ChildrenChanged", "add",
           static_cast<int>(s.windows.size()) - 1, 0, "");
    if (form.role == AccessibleRole::Alert) {
        s.emit(window.path(0), "org.a11y.atspi.Event.Window", "Create", "", 0, 0, "");
    }
}

void AtspiBridge::removeWindow(Window id) {
    State& s = *state_;
    for (std::size_t w = 0; w < s.windows.size(); ++w) {
        if (s.windows[w]->id == id) {
            s.emit(s.windows[w]->path(0), "org.a11y.atspi.Event.Window", "Destroy", "", 0, 0, "");
            s.windows.erase(s.windows.begin() + static_cast<std::ptrdiff_t>(w));
            s.emit(RootPath, "org.a11y.atspi.Event.Object", "ChildrenChanged", "remove",
                   static_cast<int>(w), 0, "");
            return;
        }
    }
}

void AtspiBridge::update(Window id, const FormRenderer& renderer, const RenderState& state) {
    State& s = *state_;
    ExportedWindow* window = s.windowOf(id);
    if (window == nullptr) {
        return;
    }
    for (const int node : window->tree.update(renderer, state)) {
        std::string& name = window->names[static_cast<std::size_t>(node)];
        const std::string old = std::move(name);
        name = toUtf8(window->tree.node(node).name);
        const std::string path = window->path(node);
        if (!old.empty()) {
            s.emit(path, "org.a11y.atspi.Event.Object", "TextChanged", "delete", 0,
                   characterCount(old), old);
        }
        s.emit(path, "org.a11y.atspi.Event.Object", "TextChanged", "insert", 0,
               characterCount(name), name);
        s.emit(path, "org.a11y.atspi.Event.Object", "PropertyChange", "accessible-name", 0, 0,
               name);
    }
}

void AtspiBridge::activated(Window id) {
    State& s = *state_;
    ExportedWindow* window = s.windowOf(id);
    if (window == nullptr || window->active) {
        return;
    }
    window->active = true;
    s.emit(window->path(0), "org.a11y.atspi.Event.Window", "Activate", "", 0, 0,
           s.windows.empty() ? "" : window->names[0]);
    s.emitState(*window, 0, "active", true);
}

void AtspiBridge::deactivated(Window id) {
    State& s = *state_;
    ExportedWindow* window = s.windowOf(id);
    if (window == nullptr || !window->active) {
        return;
    }
    window->active = false;
    if (window->focused && window->tree.button() > 0) {
        s.emitState(*window, window->tree.button(), "focused", false);
    }
    window->focused = false;
    s.emit(window->path(0), "org.a11y.atspi.Event.Window", "Deactivate", "", 0, 0,
           window->names[0]);
    s.emitState(*window, 0, "active", false);
}

void AtspiBridge::focused(Window id) {
    State& s = *state_;
    ExportedWindow* window = s.windowOf(id);
    if (window == nullptr) {
        return;
    }
    activated(id);
    const int button = window->tree.button();
    if (window->focused || button < 1) {
        return;
    }
    window->focused = true;
    s.emit(window->path(button), "org.a11y.atspi.Event.Focus", "Focus", "", 0, 0, "");
    s.emitState(*window, button, "focused", true);
}

} // namespace platform::linux_backend
