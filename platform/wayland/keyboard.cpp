#include "platform/wayland/keyboard.h"

#include <algorithm>
#include <cstring>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xkbcommon/xkbcommon.h>

namespace platform::wayland_backend {

namespace {

// Far above any keyboard's keymap (a full one is under 100 KB): a larger one is refused.
constexpr std::size_t LargestKeymap = 4 << 20;

} // namespace

Keyboard::~Keyboard() {
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

bool Keyboard::setKeymap(int fd, std::uint32_t size) {
    // The size is the compositor's word; the file is what there is to read. Only the part of
    // the mapping the file backs may be touched (past it, a read is SIGBUS).
    struct stat file {};
    const bool sized = fstat(fd, &file) == 0 && file.st_size > 0;
    const std::size_t length =
        sized ? std::min<std::size_t>(size, static_cast<std::size_t>(file.st_size)) : 0;
    void* text = length > 0 && length <= LargestKeymap
                     ? mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0)
                     : MAP_FAILED;
    ::close(fd);
    if (text == MAP_FAILED) {
        return false;
    }
    // The text ends at its NUL (the size counts it), or at the end of the file.
    const auto* start = static_cast<const char*>(text);
    keymapText_.assign(start, strnlen(start, length));
    munmap(text, length);
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    state_ = nullptr;
    keymap_ = nullptr;
    return true;
}

bool Keyboard::compiled() {
    if (state_ != nullptr) {
        return true;
    }
    if (keymapText_.empty()) {
        return false;
    }
    if (context_ == nullptr) {
        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (context_ == nullptr) {
            return false;
        }
    }
    keymap_ = xkb_keymap_new_from_string(context_, keymapText_.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                         XKB_KEYMAP_COMPILE_NO_FLAGS);
    keymapText_.clear();
    if (keymap_ == nullptr) {
        return false;
    }
    state_ = xkb_state_new(keymap_);
    if (state_ != nullptr) {
        xkb_state_update_mask(state_, modifiers_[0], modifiers_[1], modifiers_[2], 0, 0,
                              modifiers_[3]);
    }
    return state_ != nullptr;
}

void Keyboard::setModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                            std::uint32_t group) {
    modifiers_[0] = depressed;
    modifiers_[1] = latched;
    modifiers_[2] = locked;
    modifiers_[3] = group;
    if (state_ != nullptr) {
        xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
    }
}

std::uint32_t Keyboard::symbol(std::uint32_t key) {
    // Wayland's key codes are evdev's; xkb's are 8 more.
    return compiled() ? xkb_state_key_get_one_sym(state_, key + 8) : 0;
}

bool Keyboard::altDown() {
    return compiled() &&
           xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
}

} // namespace platform::wayland_backend
