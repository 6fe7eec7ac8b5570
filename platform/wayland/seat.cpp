#include "platform/wayland/seat.h"

#include <cmath>
#include <cstdlib>

#include <unistd.h>

#include <linux/input-event-codes.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace platform::wayland_backend {

namespace {

constexpr std::int16_t BusyPointer = 11;

Seat& seatOf(void* data) {
    return *static_cast<Seat*>(data);
}

void onCapabilities(void* data, wl_seat*, std::uint32_t which) {
    seatOf(data).capabilities(which);
}
void onSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener seatListener{onCapabilities, onSeatName};

void onPointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface,
                    wl_fixed_t x, wl_fixed_t y) {
    seatOf(data).pointerEntered(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void onPointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
    seatOf(data).pointerLeft(surface);
}
void onPointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    seatOf(data).pointerMoved(wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void onPointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                     std::uint32_t state) {
    seatOf(data).pointerButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
}
void onPointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void onPointerFrame(void*, wl_pointer*) {}
void onPointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void onPointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void onPointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
const wl_pointer_listener pointerListener{
    onPointerEnter,        onPointerLeave, onPointerMotion,     onPointerButton,
    onPointerAxis,         onPointerFrame, onPointerAxisSource, onPointerAxisStop,
    onPointerAxisDiscrete, nullptr}; // seat version 5

void onKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        seatOf(data).keymap(fd, size);
    } else {
        close(fd);
    }
}
void onKeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
    seatOf(data).keyboardEntered(surface);
}
void onKeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
    seatOf(data).keyboardLeft(surface);
}
void onKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t time, std::uint32_t key,
           std::uint32_t state) {
    seatOf(data).key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED, time);
}
void onModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                 std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    seatOf(data).modifiers(depressed, latched, locked, group);
}
void onRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
const wl_keyboard_listener keyboardListener{onKeymap, onKeyboardEnter, onKeyboardLeave,
                                            onKey,    onModifiers,     onRepeatInfo};

} // namespace

Seat::Seat(WaylandConnection& connection) : wayland_(connection), pictures_(connection.shm) {
    if (wayland_.seatName != 0) {
        seat_ = static_cast<wl_seat*>(wl_registry_bind(wayland_.registry, wayland_.seatName,
                                                       &wl_seat_interface, wayland_.seatVersion));
        wl_seat_add_listener(seat_, &seatListener, this);
    }
}

Seat::~Seat() {
    if (cursor_ != nullptr) {
        wl_surface_destroy(cursor_);
    }
    if (pointer_ != nullptr) {
        wl_pointer_release(pointer_);
    }
    if (keyboard_ != nullptr) {
        wl_keyboard_release(keyboard_);
    }
    if (seat_ != nullptr) {
        wl_seat_destroy(seat_);
    }
}

void Seat::add(wl_surface* surface, InputTarget* target, double scale, bool busyShows) {
    targets_[surface] = Entry{target, scale, busyShows};
}

void Seat::remove(wl_surface* surface) {
    targets_.erase(surface);
    if (pointerSurface_ == surface) {
        pointerSurface_ = nullptr;
    }
    if (keyboardSurface_ == surface) {
        keyboardSurface_ = nullptr;
    }
}

Seat::Entry* Seat::entryOf(wl_surface* surface) {
    const auto found = targets_.find(surface);
    return found == targets_.end() ? nullptr : &found->second;
}

void Seat::capabilities(std::uint32_t which) {
    const bool pointer = (which & WL_SEAT_CAPABILITY_POINTER) != 0;
    const bool keyboard = (which & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (pointer && pointer_ == nullptr) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &pointerListener, this);
    } else if (!pointer && pointer_ != nullptr) {
        wl_pointer_release(pointer_);
        pointer_ = nullptr;
        pointerSurface_ = nullptr;
    }
    if (keyboard && keyboard_ == nullptr) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &keyboardListener, this);
    } else if (!keyboard && keyboard_ != nullptr) {
        wl_keyboard_release(keyboard_);
        keyboard_ = nullptr;
        keyboardLeft(keyboardSurface_);
    }
}

void Seat::pointerEntered(std::uint32_t serial, wl_surface* surface, double x, double y) {
    enterSerial_ = serial;
    pointerSurface_ = surface;
    showPointer();
    pointerMoved(x, y);
}

void Seat::pointerLeft(wl_surface* surface) {
    if (pointerSurface_ == surface) {
        pointerSurface_ = nullptr;
    }
}

void Seat::pointerMoved(double x, double y) {
    Entry* entry = entryOf(pointerSurface_);
    if (entry == nullptr) {
        return;
    }
    pointerX_ = static_cast<int>(std::floor(x * entry->scale));
    pointerY_ = static_cast<int>(std::floor(y * entry->scale));
    entry->target->pointerMoved(pointerX_, pointerY_);
}

void Seat::pointerButton(std::uint32_t button, bool pressed) {
    Entry* entry = entryOf(pointerSurface_);
    if (entry == nullptr || button != BTN_LEFT) {
        return;
    }
    if (pressed) {
        entry->target->pointerPressed(pointerX_, pointerY_);
    } else {
        entry->target->pointerReleased(pointerX_, pointerY_);
    }
}

void Seat::keymap(int fd, std::uint32_t size) {
    keys_.setKeymap(fd, size);
}

void Seat::keyboardEntered(wl_surface* surface) {
    keyboardSurface_ = surface;
}

void Seat::keyboardLeft(wl_surface* surface) {
    if (surface != nullptr && keyboardSurface_ == surface) {
        if (Entry* entry = entryOf(surface); entry != nullptr) {
            entry->target->keyboardLeft();
        }
        keyboardSurface_ = nullptr;
    }
}

void Seat::key(std::uint32_t key, bool pressed, std::uint32_t time) {
    Entry* entry = entryOf(keyboardSurface_);
    if (entry == nullptr) {
        return;
    }
    linux_backend::AccessibleKey described;
    described.window = entry->target->spokenId();
    described.pressed = pressed;
    described.keysym = keys_.symbol(key);
    described.keycode = static_cast<std::uint16_t>(key + 8); // xkb's, as X's
    described.modifiers = keys_.coreModifiers();
    described.time = time;
    const std::string text = keys_.text(key);
    const bool printable =
        text.size() == 1 && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7f;
    if (printable) {
        described.name = text;
        described.typesText = true;
    } else {
        char name[64] = {};
        if (xkb_keysym_get_name(described.keysym, name, sizeof name) > 0) {
            described.name = name;
        }
    }
    if (holdKey_ && holdKey_(described)) {
        return; // comes back through deliverHeld where the screen reader lets it pass
    }
    deliver(*entry->target, described);
}

void Seat::deliverHeld(const linux_backend::AccessibleKey& key) {
    // To the window it was pressed in, if it is still there.
    for (auto& [surface, entry] : targets_) {
        if (entry.target->spokenId() == key.window) {
            deliver(*entry.target, key);
            return;
        }
    }
}

void Seat::deliver(InputTarget& target, const linux_backend::AccessibleKey& key) {
    constexpr std::uint16_t AltMask = 8;
    if (key.pressed) {
        target.keyPressed(key.keysym, (key.modifiers & AltMask) != 0);
    } else {
        target.keyReleased(key.keysym);
    }
}

void Seat::modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                     std::uint32_t group) {
    keys_.setModifiers(depressed, latched, locked, group);
}

void Seat::setPointer(std::int16_t code) {
    pointerCode_ = code;
    showPointer();
}

void Seat::showPointer() {
    if (pointer_ == nullptr || pointerSurface_ == nullptr) {
        return;
    }
    const Entry* entry = entryOf(pointerSurface_);
    // The pointer's picture at the whole scale at or above the window's.
    const int scale = entry != nullptr ? static_cast<int>(std::ceil(entry->scale)) : 1;
    const bool busy = pointerCode_ == BusyPointer && (entry == nullptr || entry->busyShows);
    const PointerPicture* picture = pictures_.get(busy ? "watch" : "left_ptr", scale);
    if (picture == nullptr) {
        picture = pictures_.get("left_ptr", scale);
    }
    if (picture == nullptr) {
        return; // no theme: the compositor's pointer stays
    }
    if (cursor_ == nullptr) {
        cursor_ = wl_compositor_create_surface(wayland_.compositor);
    }
    wl_surface_set_buffer_scale(cursor_, scale);
    wl_surface_attach(cursor_, picture->buffer->buffer(), 0, 0);
    wl_surface_damage_buffer(cursor_, 0, 0, picture->buffer->width(), picture->buffer->height());
    wl_surface_commit(cursor_);
    wl_pointer_set_cursor(pointer_, enterSerial_, cursor_, picture->hotspotX / scale,
                          picture->hotspotY / scale);
}

} // namespace platform::wayland_backend
