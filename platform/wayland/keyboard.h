// The keyboard's keymap and state as the compositor gives them (xkbcommon): what symbol a key
// makes and which modifiers are down. The keymap is compiled at the first key, not as it comes:
// compiling it costs more than the rest of the start-up's input work together.
#pragma once

#include <cstdint>
#include <string>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace platform::wayland_backend {

class Keyboard {
  public:
    Keyboard() = default;
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // The keymap the compositor sent (an xkb v1 text in the descriptor, `size` bytes said, read
    // no further than the file goes); the descriptor is closed. False when it cannot be read
    // (or is over 4 MB).
    bool setKeymap(int fd, std::uint32_t size);
    void setModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                      std::uint32_t group);
    // The keysym of an evdev key code, 0 without a keymap that compiles.
    std::uint32_t symbol(std::uint32_t key);
    bool altDown();

  private:
    // The keymap text compiled, with the modifiers last told; false when there is none.
    bool compiled();

    std::string keymapText_; // not compiled yet
    std::uint32_t modifiers_[4] = {0, 0, 0, 0};
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
};

} // namespace platform::wayland_backend
