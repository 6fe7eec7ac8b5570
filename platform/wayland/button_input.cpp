#include "platform/wayland/button_input.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace platform::wayland_backend {

ButtonInput ButtonBehaviour::pointerPressed(int x, int y) {
    if (over(x, y)) {
        pointerHeld_ = true;
        state_.buttonPressed = true;
    }
    return ButtonInput::Nothing;
}

ButtonInput ButtonBehaviour::pointerMoved(int x, int y) {
    if (pointerHeld_) {
        state_.buttonPressed = over(x, y) || keyHeld_;
    }
    return ButtonInput::Nothing;
}

ButtonInput ButtonBehaviour::pointerReleased(int x, int y) {
    if (!pointerHeld_) {
        return ButtonInput::Nothing;
    }
    pointerHeld_ = false;
    state_.buttonPressed = keyHeld_;
    return over(x, y) ? ButtonInput::Click : ButtonInput::Nothing;
}

ButtonInput ButtonBehaviour::keyPressed(std::uint32_t symbol, bool alt, bool escapeClicks) {
    if (symbol == XKB_KEY_F4 && alt) {
        return ButtonInput::Close;
    }
    if (button_ < 0) {
        return ButtonInput::Nothing;
    }
    if (symbol == XKB_KEY_space) {
        keyHeld_ = true;
        state_.buttonPressed = true;
        return ButtonInput::Nothing;
    }
    if (symbol == XKB_KEY_Return || symbol == XKB_KEY_KP_Enter ||
        (escapeClicks && symbol == XKB_KEY_Escape)) {
        return ButtonInput::Click;
    }
    return ButtonInput::Nothing;
}

ButtonInput ButtonBehaviour::keyReleased(std::uint32_t symbol) {
    if (symbol != XKB_KEY_space || !keyHeld_) {
        return ButtonInput::Nothing;
    }
    keyHeld_ = false;
    state_.buttonPressed = pointerHeld_;
    return ButtonInput::Click;
}

void ButtonBehaviour::releaseHolds() {
    pointerHeld_ = false;
    keyHeld_ = false;
    state_.buttonPressed = false;
}

} // namespace platform::wayland_backend
