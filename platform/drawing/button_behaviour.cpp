#include "platform/drawing/button_behaviour.h"

namespace platform {

void ButtonBehaviour::endPress() {
    press_ = false;
    pressedLook_ = false;
}

ButtonOutcome ButtonBehaviour::handle(const FormRenderer& renderer, const ButtonEvent& event) {
    using Kind = ButtonEvent::Kind;
    bool clicked = false;
    if (button_ < 0) {
        return {};
    }
    auto over = [&] { return renderer.buttonAt(event.x, event.y) == button_; };
    switch (event.kind) {
    case Kind::PointerDown:
        if (over()) {
            press_ = true;
            pointerHeld_ = true;
            pressedLook_ = true;
        }
        break;
    case Kind::PointerMove:
        if (pointerHeld_ && press_) {
            pressedLook_ = over();
        }
        break;
    case Kind::PointerUp:
        if (pointerHeld_) {
            pointerHeld_ = false;
            if (press_) {
                clicked = over();
                endPress();
            }
        }
        break;
    case Kind::KeyDown:
        if (event.repeat) {
            break;
        }
        if (event.key == ButtonKey::Space) {
            press_ = true;
            pressedLook_ = true;
        } else if (event.key == ButtonKey::Enter) {
            clicked = true;
        }
        break;
    case Kind::KeyUp:
        if (event.key == ButtonKey::Space && press_) {
            clicked = true;
            endPress();
        }
        break;
    case Kind::FocusLost:
        pointerHeld_ = false;
        endPress();
        break;
    }
    return {pressedLook_, clicked};
}

} // namespace platform
