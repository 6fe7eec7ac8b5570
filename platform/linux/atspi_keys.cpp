// Keys for the screen reader. A screen reader hears the program's keys only through the
// accessibility registry (on X and on Wayland alike): each key press and release of the program's
// windows is told to it (DeviceEventController.NotifyListenersSync) and held until it answers; a
// key it takes (its own commands) never reaches the window. The call is asynchronous and has a
// short timeout, so that the window is never held longer; a registry that lets the timeout pass
// gets no more keys held until it answers again.
#include "platform/linux/atspi_bridge_state.h"

#include <cerrno>

namespace platform::linux_backend {

using namespace atspi;

namespace {

constexpr std::uint32_t KeyPressedEvent = 0;
constexpr std::uint32_t KeyReleasedEvent = 1;

} // namespace

bool AtspiBridge::State::holdKey(const AccessibleKey& event) {
    const bool told = bus != nullptr && registered && windowOf(event.window) != nullptr;
    if (!told || registryStuck) {
        if (told) {
            sendKey(event, nullptr); // to learn when the registry answers again
        }
        if (heldKeys.empty()) {
            return false;
        }
        // Behind the keys still held: the window gets its keys in the order they came.
        auto queued = std::make_unique<HeldKey>();
        queued->owner = this;
        queued->event = event;
        queued->answered = true;
        heldKeys.push_back(std::move(queued));
        return true;
    }
    auto held = std::make_unique<HeldKey>();
    held->owner = this;
    held->event = event;
    sendKey(event, held.get());
    if (held->call == nullptr) {
        held->answered = true; // not sent: the window has it as if the reader let it pass
    }
    if (held->answered && heldKeys.empty()) {
        return false;
    }
    heldKeys.push_back(std::move(held));
    return true;
}

// The key as AT-SPI describes it: (type, keysym, key code, modifiers, time, text, is text).
void AtspiBridge::State::sendKey(const AccessibleKey& key, HeldKey* held) {
    sd_bus_message* call = nullptr;
    if (sd().sd_bus_message_new_method_call(
            bus, &call, Registry, "/org/a11y/atspi/registry/deviceeventcontroller",
            "org.a11y.atspi.DeviceEventController", "NotifyListenersSync") < 0) {
        return;
    }
    const std::uint32_t type = key.pressed ? KeyPressedEvent : KeyReleasedEvent;
    // The registry takes the key code and the modifiers as 16-bit numbers, whatever its
    // introspection says.
    int r = sd().sd_bus_message_open_container(call, 'r', "uinnisb");
    if (r >= 0) {
        r = sd().sd_bus_message_append(
            call, "uinnisb", type, static_cast<std::int32_t>(key.keysym),
            static_cast<std::int16_t>(key.keycode), static_cast<std::int16_t>(key.modifiers),
            static_cast<std::int32_t>(key.time), key.name.c_str(), static_cast<int>(key.typesText));
    }
    if (r >= 0) {
        r = sd().sd_bus_message_close_container(call);
    }
    if (r >= 0) {
        if (held != nullptr) {
            r = sd().sd_bus_call_async(bus, &held->call, call, onKeyAnswered, held,
                                       KeyTimeoutMicroseconds);
        } else {
            r = sd().sd_bus_call_async(bus, nullptr, call, onProbeAnswered, this,
                                       CallTimeoutMicroseconds);
        }
    }
    if (r < 0 && held != nullptr) {
        held->call = nullptr;
    }
    sd().sd_bus_message_unref(call);
}

int AtspiBridge::State::onKeyAnswered(sd_bus_message* reply, void* key, sd_bus_error*) {
    HeldKey& held = *static_cast<HeldKey*>(key);
    State& state = *held.owner;
    held.answered = true;
    if (sd().sd_bus_message_is_method_error(reply, nullptr)) {
        // No answer in time: the registry is stuck. Any other error: it has no such method.
        state.registryStuck = sd().sd_bus_message_get_errno(reply) == ETIMEDOUT;
        return 0;
    }
    state.registryStuck = false;
    int consumed = 0;
    held.consumed = sd().sd_bus_message_read(reply, "b", &consumed) >= 0 && consumed != 0;
    return 0;
}

int AtspiBridge::State::onProbeAnswered(sd_bus_message* reply, void* self, sd_bus_error*) {
    if (!sd().sd_bus_message_is_method_error(reply, nullptr)) {
        static_cast<State*>(self)->registryStuck = false;
    }
    return 0;
}

void AtspiBridge::State::passAnsweredKeys() {
    while (!heldKeys.empty() && heldKeys.front()->answered) {
        std::unique_ptr<HeldKey> key = std::move(heldKeys.front());
        heldKeys.pop_front();
        if (key->call != nullptr) {
            sd().sd_bus_slot_unref(key->call);
        }
        if (!key->consumed) {
            passedKeys.push_back(key->event);
        }
    }
}

void AtspiBridge::State::passAllKeys() {
    for (const std::unique_ptr<HeldKey>& key : heldKeys) {
        if (key->call != nullptr) {
            sd().sd_bus_slot_unref(key->call); // cancels the call: no answer comes
            key->call = nullptr;
        }
        if (!key->answered || !key->consumed) {
            passedKeys.push_back(key->event);
        }
    }
    heldKeys.clear();
}

} // namespace platform::linux_backend
