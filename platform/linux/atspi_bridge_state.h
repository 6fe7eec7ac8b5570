// The AT-SPI2 bridge's parts, shared by its three files: sd-bus as the bridge finds it at run
// time, AT-SPI's names and numbers, the windows told of, and the bridge's state. The bus's side
// (finding it, registering, events) is atspi_bridge.cpp; what each object is, atspi_objects.cpp;
// the objects' answers to calls, atspi_answers.cpp.
#pragma once

#include "platform/accessibility/text_geometry.h"
#include "platform/linux/atspi_bridge.h"
#include "platform/linux/sd_bus_library.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::linux_backend::atspi {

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
constexpr const char* IntrospectableInterface = "org.freedesktop.DBus.Introspectable";

constexpr const char* UnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
constexpr const char* UnknownObject = "org.freedesktop.DBus.Error.UnknownObject";
constexpr const char* UnknownProperty = "org.freedesktop.DBus.Error.UnknownProperty";
constexpr const char* InvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";

// How long the bridge waits for the answer to one of its own calls; a bus that does not answer
// in that time is taken to be stuck, and the program goes on without it.
constexpr std::uint64_t CallTimeoutMicroseconds = 5'000'000;
// The same for the session bus's answer to where the accessibility bus is, which may have to
// start it first (the session bus gives an activated service 25 s).
constexpr std::uint64_t LaunchTimeoutMicroseconds = 25'000'000;
// How long a key is held for the screen reader to say whether it takes it. A registry that lets
// it pass is taken to be stuck: keys then go straight to the window until it answers again.
constexpr std::uint64_t KeyTimeoutMicroseconds = 300'000;

// What the bridge keeps of its answers while the bus takes them slower than they are made (a
// caller that sends calls without reading the answers): so many for one caller, so many in all.
// A call beyond that gets no answer; memory stays small whatever the callers send.
constexpr int MaxQueuedAnswersPerCaller = 64;
constexpr std::uint64_t MaxQueuedAnswers = 1024;

// The action the button offers; screen readers ask for it by this name.
constexpr const char* ClickAction = "click";

// AT-SPI's numbers.
enum AtspiRole : std::uint32_t {
    RoleAlert = 2,
    RoleDialog = 16,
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
enum AtspiRelation : std::uint32_t { RelationLabelFor = 1, RelationLabelledBy = 2 };
enum CoordinateType : std::uint32_t {
    ScreenCoordinates = 0,
    WindowCoordinates = 1,
    ParentCoordinates = 2
};
constexpr std::uint32_t LayerWidget = 3;
constexpr std::uint32_t LayerWindow = 7;

inline std::uint32_t atspiRole(AccessibleRole role) {
    switch (role) {
    case AccessibleRole::Window:
        return RoleFrame;
    case AccessibleRole::Dialog:
        return RoleDialog;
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

inline const char* roleName(std::uint32_t role) {
    switch (role) {
    case RoleAlert:
        return "alert";
    case RoleDialog:
        return "dialog";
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

inline bool hasText(AccessibleRole role) {
    return role == AccessibleRole::Heading || role == AccessibleRole::Text;
}

// A text's length and parts in characters (code points), as AT-SPI counts them.
inline int characterCount(std::string_view utf8) {
    int count = 0;
    for (const char c : utf8) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

inline std::string characters(std::string_view utf8, int start, int end) {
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

struct ExportedWindow {
    AccessibleWindowId id = 0;
    std::string prefix; // of its nodes' paths
    AccessibleTree tree;
    std::vector<std::string> names; // the nodes' names in UTF-8
    std::function<void()> click;
    bool active = false;
    bool focused = false;
    bool available = true; // false while a box of the program holds the window's input
    // The window's pixels to a unit of its coordinates, in 120ths: the compositor's scale on
    // Wayland, where the extents are logical units; 120 on X.
    int scale120 = 120;
    // The layout as last told, and where each text's characters are drawn in it (made when a
    // screen reader first asks).
    std::optional<FormRenderer> renderer;
    RenderState state;
    std::vector<std::optional<TextGeometry>> geometry;

    ExportedWindow(AccessibleWindowId window, std::string pathPrefix, const FormDescription& form,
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

// A key press or release the screen reader is asked about, held until it answers.
struct HeldKey {
    AtspiBridge::State* owner = nullptr;
    AccessibleKey event;
    sd_bus_slot* call = nullptr; // the pending NotifyListenersSync; null once answered
    bool answered = false;
    bool consumed = false;
};

// A node: of window `window` (its position), or one of the objects that are no window's: the
// application itself, no object, or the registry's desktop (a negative `window`).
struct Object {
    static constexpr int Application = -1;
    static constexpr int Nothing = -2;
    static constexpr int Desktop = -3;

    int window = Application;
    int node = 0;
};

} // namespace platform::linux_backend::atspi

namespace platform::linux_backend {

struct AtspiBridge::State {
    using ExportedWindow = atspi::ExportedWindow;
    using Object = atspi::Object;

    AtspiDisplay* display;
    AtspiBridge::Measure measure;
    bool started = false;

    sd_bus* session = nullptr; // only while it is asked for the accessibility bus
    sd_bus* bus = nullptr;     // the accessibility bus
    sd_bus_slot* objects = nullptr;
    sd_bus_slot* cache = nullptr;
    bool embedPending = false; // Embed goes once the bus has named the program
    bool registered = false;
    std::int32_t applicationId = 0;

    std::vector<std::unique_ptr<ExportedWindow>> windows;
    unsigned windowsMade = 0;
    std::vector<AccessibleWindowId>
        clicks; // asked for through the bus, run once the replies are sent
    // The answers made for each caller since the bus last took all that was queued.
    std::map<std::string, int> answersQueued;

    // Keys for the screen reader, in the order they came, and those it let pass for the window.
    std::deque<std::unique_ptr<atspi::HeldKey>> heldKeys;
    std::deque<AccessibleKey> passedKeys;
    std::function<void(const AccessibleKey&)> passKey;
    bool registryStuck = false;

    explicit State(AtspiDisplay* d) : display(d) {}
    ~State() {
        closeBus();
        closeSession();
    }

    // Finding the bus.
    void askSessionBus();
    // `from` says where the address came from, for the line that refuses it.
    void connect(const std::string& address, const char* from);
    void embed();
    void closeBus();
    void closeSession();
    static int onBusAddress(sd_bus_message* reply, void* self, sd_bus_error*);
    static int onEmbedded(sd_bus_message* reply, void* self, sd_bus_error*);
    void announce();

    // The objects.
    static int onMethod(sd_bus_message* call, void* self, sd_bus_error*);
    static int onCacheMethod(sd_bus_message* call, void* self, sd_bus_error*);
    int answer(sd_bus_message* call);
    // False for a call whose caller already has too many answers queued (or when the queue is
    // full): it is dropped.
    bool mayAnswer(sd_bus_message* call);
    bool find(const char* path, Object& object) const;
    ExportedWindow* windowOf(AccessibleWindowId id);
    const char* uniqueName() const;
    int appendReference(sd_bus_message* m, const Object& object) const;
    Object parentOf(const Object& object) const;
    std::vector<Object> childrenOf(const Object& object) const;
    int indexInParent(const Object& object) const;
    std::uint32_t roleOf(const Object& object) const;
    const std::string& nameOf(const Object& object) const;
    std::vector<const char*> interfacesOf(const Object& object) const;
    int headingLevelOf(const Object& object) const;
    int appendRelations(sd_bus_message* m, const Object& object) const;
    std::string introspection(const Object& object) const;
    bool offers(const Object& object, std::string_view interface) const;
    void stateOf(const Object& object, std::uint32_t (&states)[2]) const;
    PixelRect extentsOf(const Object& object, std::uint32_t coordinates) const;
    PixelRect screenRect(const Object& object) const;
    // Where the window's client area is on the screen.
    PixelRect windowOrigin(const ExportedWindow& window) const;
    const TextGeometry& geometryOf(const Object& object);
    // A client rectangle of the object's window in the coordinates asked for.
    PixelRect inCoordinates(const Object& object, PixelRect rect, std::uint32_t coordinates) const;

    int property(sd_bus_message* m, const Object& object, std::string_view interface,
                 std::string_view name);
    int replyProperties(sd_bus_message* call, const Object& object, bool all);
    int replyAccessible(sd_bus_message* call, const Object& object, std::string_view member);
    int replyComponent(sd_bus_message* call, const Object& object, std::string_view member);
    int replyAction(sd_bus_message* call, const Object& object, std::string_view member);
    int replyText(sd_bus_message* call, const Object& object, std::string_view member);

    // Keys: true when the key is held (or queued behind a held one) for the screen reader.
    bool holdKey(const AccessibleKey& key);
    void sendKey(const AccessibleKey& key, atspi::HeldKey* held);
    static int onKeyAnswered(sd_bus_message* reply, void* key, sd_bus_error*);
    static int onProbeAnswered(sd_bus_message* reply, void* self, sd_bus_error*);
    // The answered keys at the front go on, those not taken to the window.
    void passAnsweredKeys();
    // Every held key goes to the window: the bus is gone.
    void passAllKeys();

    // Events.
    void emit(const std::string& path, const char* interface, const char* member,
              const char* detail, int detail1, int detail2, const std::string& text);
    void emitState(const ExportedWindow& window, int node, const char* state, bool on);
};

} // namespace platform::linux_backend
