#include "platform/linux/atspi_bridge_state.h"

#include "platform/linux/atspi_address.h"
#include "platform/linux/said_once.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::linux_backend {

using namespace atspi;

void AtspiBridge::State::askSessionBus() {
    if (session != nullptr || bus != nullptr || !atspi::sessionBusMayBeThere() || !sd().loaded) {
        return;
    }
    if (sd().sd_bus_open_user(&session) < 0) {
        session = nullptr;
        return;
    }
    // Asked as a toolkit asks: where no one owns org.a11y.Bus, the session bus starts its
    // launcher, so that a screen reader started later finds the bus and the program on it.
    sd_bus_message* call = nullptr;
    if (sd().sd_bus_message_new_method_call(session, &call, "org.a11y.Bus", "/org/a11y/bus",
                                            "org.a11y.Bus", "GetAddress") < 0) {
        closeSession();
        return;
    }
    const bool sent = sd().sd_bus_call_async(session, nullptr, call, onBusAddress, this,
                                             LaunchTimeoutMicroseconds) >= 0;
    sd().sd_bus_message_unref(call);
    if (!sent) {
        closeSession();
    }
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
        state.connect(found, "org.a11y.Bus GetAddress");
    }
    return 0;
}

// Closing never waits for the bus: what is still queued for a stuck bus is dropped.
void AtspiBridge::State::closeSession() {
    if (session != nullptr) {
        sd().sd_bus_close_unref(session);
        session = nullptr;
    }
}

void AtspiBridge::State::connect(const std::string& address, const char* from) {
    if (bus != nullptr) {
        return;
    }
    if (const std::string refused = refusedBusAddress(address); !refused.empty()) {
        const std::string line =
            std::string("pravelon: indirizzo del bus di accessibilit\u00e0 (") + from +
            ") rifiutato: " + refused + "\n";
        sayOnce(line); // the address can be set again and again
        return;
    }
    if (!sd().loaded) {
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
               sd().sd_bus_call_async(bus, nullptr, call, onEmbedded, this,
                                      CallTimeoutMicroseconds) >= 0;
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
    if (state.registered) {
        state.announce();
    }
    return 0;
}

// A screen reader that listened before the program joined the bus heard nothing of it: what
// the windows are now (active, the button focused) is told once the registry has the program.
void AtspiBridge::State::announce() {
    for (const auto& window : windows) {
        if (window->active) {
            emit(window->path(0), "org.a11y.atspi.Event.Window", "Activate", "", 0, 0,
                 window->names[0]);
            emitState(*window, 0, "active", true);
        }
        if (window->active && window->focused && window->tree.button() > 0) {
            emit(window->path(window->tree.button()), "org.a11y.atspi.Event.Focus", "Focus", "", 0,
                 0, "");
            emitState(*window, window->tree.button(), "focused", true);
        }
    }
}

void AtspiBridge::State::closeBus() {
    passAllKeys();
    for (sd_bus_slot** slot : {&objects, &cache}) {
        if (*slot != nullptr) {
            sd().sd_bus_slot_unref(*slot);
            *slot = nullptr;
        }
    }
    if (bus != nullptr) {
        sd().sd_bus_close_unref(bus);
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

ExportedWindow* AtspiBridge::State::windowOf(AccessibleWindowId id) {
    for (auto& window : windows) {
        if (window->id == id) {
            return window.get();
        }
    }
    return nullptr;
}

void AtspiBridge::State::emit(const std::string& path, const char* interface, const char* member,
                              const char* detail, int detail1, int detail2,
                              const std::string& text) {
    // Before the registry has the program no reader knows it: announce() tells the state then.
    if (bus == nullptr || !registered) {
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

AtspiBridge::AtspiBridge(AtspiDisplay* display, Measure measure)
    : state_(std::make_unique<State>(display)) {
    state_->measure = std::move(measure);
}

AtspiBridge::~AtspiBridge() = default;

void AtspiBridge::start() {
    State& s = *state_;
    if (s.started) {
        return;
    }
    s.started = true;
    if (s.display == nullptr) {
        s.askSessionBus(); // a Wayland client: no display announces a bus
        return;
    }
    // From now on the display watches for a bus that comes later.
    const std::string address = s.display->announcedBusAddress();
    if (!address.empty()) {
        s.connect(address, "AT_SPI_BUS");
    } else {
        s.askSessionBus();
    }
}

void AtspiBridge::announcedBusChanged() {
    State& s = *state_;
    if (!s.started || s.display == nullptr || s.bus != nullptr) {
        return;
    }
    const std::string address = s.display->announcedBusAddress();
    if (!address.empty()) {
        s.connect(address, "AT_SPI_BUS");
    }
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
    if (!s.passedKeys.empty()) {
        return 0; // keys to hand on, even with no bus left to wait for
    }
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
    s.passAnsweredKeys();
    while (!s.passedKeys.empty()) {
        const AccessibleKey key = s.passedKeys.front();
        s.passedKeys.pop_front();
        if (s.passKey) {
            s.passKey(key);
        }
    }
    if (s.clicks.empty()) {
        return;
    }
    // The replies first, as far as the bus takes them now: the click may end the program.
    for (int round = 0; s.bus != nullptr && round < 16; ++round) {
        std::uint64_t queued = 0;
        if (sd().sd_bus_get_n_queued_write(s.bus, &queued) < 0 || queued == 0 ||
            sd().sd_bus_process(s.bus, nullptr) <= 0) {
            break;
        }
    }
    const std::vector<AccessibleWindowId> clicks = std::move(s.clicks);
    s.clicks.clear();
    for (const AccessibleWindowId id : clicks) {
        if (ExportedWindow* window = s.windowOf(id); window != nullptr && window->click) {
            window->click();
        }
    }
}

void AtspiBridge::addWindow(AccessibleWindowId id, const FormDescription& form,
                            std::function<void()> click) {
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

void AtspiBridge::removeWindow(AccessibleWindowId id) {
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

void AtspiBridge::update(AccessibleWindowId id, const FormRenderer& renderer,
                         const RenderState& state) {
    State& s = *state_;
    ExportedWindow* window = s.windowOf(id);
    if (window == nullptr) {
        return;
    }
    window->renderer.emplace(renderer);
    window->state = state;
    window->geometry.assign(window->tree.nodes().size(), std::nullopt);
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

void AtspiBridge::setScale(AccessibleWindowId id, int scale120) {
    if (ExportedWindow* window = state_->windowOf(id); window != nullptr) {
        window->scale120 = std::clamp(scale120, 30, 120 * 16);
    }
}

void AtspiBridge::activated(AccessibleWindowId id) {
    State& s = *state_;
    ExportedWindow* window = s.windowOf(id);
    if (window == nullptr || window->active) {
        return;
    }
    window->active = true;
    s.emit(window->path(0), "org.a11y.atspi.Event.Window", "Activate", "", 0, 0, window->names[0]);
    s.emitState(*window, 0, "active", true);
}

void AtspiBridge::deactivated(AccessibleWindowId id) {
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

void AtspiBridge::focused(AccessibleWindowId id) {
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

void AtspiBridge::setAvailable(AccessibleWindowId id, bool available) {
    State& s = *state_;
    ExportedWindow* window = s.windowOf(id);
    if (window == nullptr || window->available == available) {
        return;
    }
    window->available = available;
    if (const int button = window->tree.button(); button > 0) {
        s.emitState(*window, button, "enabled", available);
        s.emitState(*window, button, "sensitive", available);
    }
}

bool AtspiBridge::holdKey(const AccessibleKey& event) {
    return state_->holdKey(event);
}

void AtspiBridge::passKeysTo(std::function<void(const AccessibleKey&)> window) {
    state_->passKey = std::move(window);
}

} // namespace platform::linux_backend
