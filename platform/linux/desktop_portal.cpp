#include "platform/linux/desktop_portal.h"

#include "platform/linux/atspi_address.h"
#include "platform/linux/sd_bus_library.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>

namespace platform::linux_backend {

namespace {

constexpr const char* Portal = "org.freedesktop.portal.Desktop";
constexpr const char* PortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* SettingsInterface = "org.freedesktop.portal.Settings";

constexpr const char* Appearance = "org.freedesktop.appearance";
constexpr const char* GnomeAccessibility = "org.gnome.desktop.a11y.interface";
constexpr const char* GnomeInterface = "org.gnome.desktop.interface";
constexpr const char* KdeGeneral = "org.kde.kdeglobals.General";

// The settings read, by namespace and key; every other one is passed over.
constexpr std::pair<const char*, const char*> Followed[] = {
    {Appearance, "contrast"},
    {Appearance, "color-scheme"},
    {GnomeAccessibility, "high-contrast"},
    {GnomeInterface, "gtk-theme"},
    {GnomeInterface, "text-scaling-factor"},
    {KdeGeneral, "ColorScheme"},
};

// Bounds on what the portal sends: the entries of one answer looked at, and a text's length.
constexpr int MostEntries = 65536;
constexpr std::size_t LongestText = 256;
// The portal's first answer may have to wait for it to start (a bus gives a service 25 s).
constexpr std::uint64_t ReadTimeoutMicroseconds = 25'000'000;

bool followed(std::string_view space, std::string_view key) {
    for (const auto& [s, k] : Followed) {
        if (space == s && key == k) {
            return true;
        }
    }
    return false;
}

// The variant at the message's place, read where it is of a type the program reads (one
// variant inside it, as some portals wrap Read's value, is looked through). 1 with a value,
// 0 with none (another type, passed over), < 0 for a message that does not hold together.
int readValue(sd_bus_message* message, std::optional<PortalValue>& value, int depth = 0) {
    char type = 0;
    const char* contents = nullptr;
    if (sd().sd_bus_message_peek_type(message, &type, &contents) <= 0 || type != 'v' ||
        contents == nullptr) {
        return -EBADMSG;
    }
    if (sd().sd_bus_message_enter_container(message, 'v', contents) <= 0) {
        return -EBADMSG;
    }
    const std::string_view inner = contents;
    int r = 0;
    if (inner == "v" && depth == 0) {
        r = readValue(message, value, 1);
    } else if (inner == "b") {
        int b = 0;
        r = sd().sd_bus_message_read_basic(message, 'b', &b);
        value = b != 0;
    } else if (inner == "u") {
        std::uint32_t u = 0;
        r = sd().sd_bus_message_read_basic(message, 'u', &u);
        value = u;
    } else if (inner == "i") {
        std::int32_t i = 0;
        r = sd().sd_bus_message_read_basic(message, 'i', &i);
        value = i;
    } else if (inner == "d") {
        double d = 0;
        r = sd().sd_bus_message_read_basic(message, 'd', &d);
        value = d;
    } else if (inner == "s") {
        const char* s = nullptr;
        r = sd().sd_bus_message_read_basic(message, 's', &s);
        if (r > 0 && s != nullptr && std::strlen(s) <= LongestText) {
            value = std::string(s);
        }
    } else {
        r = sd().sd_bus_message_skip(message, contents);
    }
    if (r < 0 || sd().sd_bus_message_exit_container(message) < 0) {
        value.reset();
        return -EBADMSG;
    }
    return value ? 1 : 0;
}

template <typename T>
const T* valueOf(const PortalSettings& settings, const char* space, const char* key) {
    const auto found = settings.find({space, key});
    return found == settings.end() ? nullptr : std::get_if<T>(&found->second);
}

} // namespace

DesktopPreferences desktopPreferences(const PortalSettings& settings) {
    DesktopPreferences preferences;
    bool high = false;
    bool dark = false;
    if (const auto* contrast = valueOf<std::uint32_t>(settings, Appearance, "contrast")) {
        high = *contrast == 1;
    }
    if (const auto* scheme = valueOf<std::uint32_t>(settings, Appearance, "color-scheme")) {
        dark = *scheme == 1;
    }
    if (const auto* on = valueOf<bool>(settings, GnomeAccessibility, "high-contrast")) {
        high = high || *on;
    }
    std::optional<Palette> themed;
    for (const auto& [space, key] :
         {std::pair{GnomeInterface, "gtk-theme"}, std::pair{KdeGeneral, "ColorScheme"}}) {
        if (const auto* name = valueOf<std::string>(settings, space, key); name && !themed) {
            themed = highContrastTheme(*name);
        }
    }
    if (themed) {
        preferences.highContrast = themed;
    } else if (high) {
        preferences.highContrast = dark ? lightOnDarkPalette() : darkOnLightPalette();
    }
    if (const auto* factor = valueOf<double>(settings, GnomeInterface, "text-scaling-factor");
        factor != nullptr && std::isfinite(*factor) && *factor >= 0.5 && *factor <= 3.0) {
        preferences.textScale1000 = static_cast<int>(std::lround(*factor * 1000));
    }
    return preferences;
}

struct DesktopPortal::State {
    sd_bus* bus = nullptr;
    sd_bus_slot* match = nullptr;
    sd_bus_slot* read = nullptr;
    std::string portal; // the unique name of the portal that answered
    PortalSettings settings;
    bool answered = false;
    bool changed = false;

    ~State() { close(); }

    // Done with the bus: what is still queued is dropped, nothing waits.
    void close() {
        for (sd_bus_slot** slot : {&match, &read}) {
            if (*slot != nullptr) {
                sd().sd_bus_slot_unref(*slot);
                *slot = nullptr;
            }
        }
        if (bus != nullptr) {
            sd().sd_bus_close_unref(bus);
            bus = nullptr;
        }
        answered = true;
    }

    void set(const std::string& space, const std::string& key,
             const std::optional<PortalValue>& value) {
        if (!followed(space, key)) {
            return;
        }
        if (value) {
            settings[{space, key}] = *value;
        } else {
            settings.erase({space, key});
        }
        changed = true;
    }

    static int onReadAll(sd_bus_message* reply, void* data, sd_bus_error*) {
        State& state = *static_cast<State*>(data);
        sd().sd_bus_slot_unref(state.read);
        state.read = nullptr;
        const char* sender = sd().sd_bus_message_get_sender(reply);
        if (sd().sd_bus_message_is_method_error(reply, nullptr) || sender == nullptr ||
            !state.readAll(reply)) {
            state.settings.clear();
            state.close(); // no portal here, or one that does not hold together
        } else {
            state.portal = sender;
            state.answered = true;
        }
        state.changed = true;
        return 0;
    }

    // The answer's a{sa{sv}}, setting by setting.
    bool readAll(sd_bus_message* reply) {
        int entries = 0;
        if (sd().sd_bus_message_enter_container(reply, 'a', "{sa{sv}}") <= 0) {
            return false;
        }
        while (entries < MostEntries) {
            const int space = sd().sd_bus_message_enter_container(reply, 'e', "sa{sv}");
            if (space == 0) {
                break;
            }
            const char* name = nullptr;
            if (space < 0 || sd().sd_bus_message_read_basic(reply, 's', &name) <= 0 ||
                sd().sd_bus_message_enter_container(reply, 'a', "{sv}") <= 0) {
                return false;
            }
            const std::string spaceName = name;
            while (++entries < MostEntries) {
                const int entry = sd().sd_bus_message_enter_container(reply, 'e', "sv");
                if (entry == 0) {
                    break;
                }
                const char* key = nullptr;
                std::optional<PortalValue> value;
                if (entry < 0 || sd().sd_bus_message_read_basic(reply, 's', &key) <= 0 ||
                    readValue(reply, value) < 0 || sd().sd_bus_message_exit_container(reply) < 0) {
                    return false;
                }
                if (value) {
                    set(spaceName, key, value);
                }
            }
            if (sd().sd_bus_message_exit_container(reply) < 0 ||
                sd().sd_bus_message_exit_container(reply) < 0) {
                return false;
            }
        }
        return true;
    }

    static int onSettingChanged(sd_bus_message* signal, void* data, sd_bus_error*) {
        State& state = *static_cast<State*>(data);
        const char* sender = sd().sd_bus_message_get_sender(signal);
        const char* space = nullptr;
        const char* key = nullptr;
        if (state.portal.empty() || sender == nullptr || state.portal != sender ||
            sd().sd_bus_message_read(signal, "ss", &space, &key) < 0) {
            return 0;
        }
        std::optional<PortalValue> value;
        if (readValue(signal, value) >= 0) {
            state.set(space, key, value);
        }
        return 0;
    }
};

DesktopPortal::DesktopPortal(std::function<void()> changed)
    : changed_(std::move(changed)), state_(std::make_unique<State>()) {}

DesktopPortal::~DesktopPortal() = default;

void DesktopPortal::start() {
    State& s = *state_;
    if (s.bus != nullptr || s.answered) {
        return;
    }
    if (!atspi::sessionBusMayBeThere() || !sd().loaded || sd().sd_bus_open_user(&s.bus) < 0) {
        s.bus = nullptr;
        s.close();
        return;
    }
    // The changes are watched before the settings are read, so that none falls between.
    sd_bus_message* call = nullptr;
    const bool sent = sd().sd_bus_match_signal_async(s.bus, &s.match, nullptr, PortalPath,
                                                     SettingsInterface, "SettingChanged",
                                                     State::onSettingChanged, nullptr, &s) >= 0 &&
                      sd().sd_bus_message_new_method_call(s.bus, &call, Portal, PortalPath,
                                                          SettingsInterface, "ReadAll") >= 0 &&
                      sd().sd_bus_message_append(call, "as", 4, Appearance, GnomeAccessibility,
                                                 GnomeInterface, KdeGeneral) >= 0 &&
                      sd().sd_bus_call_async(s.bus, &s.read, call, State::onReadAll, &s,
                                             ReadTimeoutMicroseconds) >= 0;
    if (call != nullptr) {
        sd().sd_bus_message_unref(call);
    }
    if (!sent) {
        s.close();
    }
}

bool DesktopPortal::answered() const {
    return state_->answered;
}

void DesktopPortal::watch(std::vector<pollfd>& descriptors,
                          std::optional<LoopClock::time_point>& deadline) {
    sd_bus* bus = state_->bus;
    if (bus == nullptr) {
        return;
    }
    const int fd = sd().sd_bus_get_fd(bus);
    const int events = sd().sd_bus_get_events(bus);
    if (fd >= 0 && events >= 0) {
        descriptors.push_back(pollfd{fd, static_cast<short>(events), 0});
    }
    if (const int timeout = millisecondsUntil(bus); timeout >= 0) {
        deadline = LoopClock::now() + std::chrono::milliseconds(timeout);
    }
}

void DesktopPortal::dispatch(std::span<const pollfd>) {
    State& s = *state_;
    for (int round = 0; s.bus != nullptr && round < 64; ++round) {
        const int r = sd().sd_bus_process(s.bus, nullptr);
        if (r < 0) {
            s.close(); // the bus went: the settings as they were stay
        }
        if (r <= 0) {
            break;
        }
    }
    update();
}

void DesktopPortal::update() {
    State& s = *state_;
    if (!s.changed) {
        return;
    }
    s.changed = false;
    const DesktopPreferences now = desktopPreferences(s.settings);
    if (now != preferences_) {
        preferences_ = now;
        if (changed_) {
            changed_();
        }
    }
}

} // namespace platform::linux_backend
