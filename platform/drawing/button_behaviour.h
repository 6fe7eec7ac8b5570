// What a window's button does with the user's input, the same on every system: the back ends
// only translate their pointer, key and focus events into ButtonEvent and draw the look it gives.
//
// The behaviour is a push button's as users know it from Windows. One press at a time, begun by
// the primary pointer button going down on the button, or by Space:
// - while the pointer holds the press, the button looks pressed only while the pointer is over
//   it, and the pointer's release clicks only there;
// - Space's release always clicks; Enter clicks at once, without the pressed look;
// - whichever release comes first ends the press: Space released while the pointer holds it
//   clicks, and the pointer released while Space is down ends the press by the pointer's rule,
//   Space's own release then doing nothing;
// - a key's auto-repeat starts nothing and clicks nothing;
// - losing the focus (or, on Windows, the pointer's capture) ends the press without a click.
#pragma once

#include "platform/drawing/renderer.h"

namespace platform {

enum class ButtonKey { Space, Enter, Other };

// One piece of input: pointer positions are client pixels, the pointer is its primary button.
struct ButtonEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, FocusLost };
    Kind kind = Kind::FocusLost;
    int x = 0;
    int y = 0;
    ButtonKey key = ButtonKey::Other;
    bool repeat = false; // a key's auto-repeat, the key already down

    static ButtonEvent pointerDown(int x, int y) { return {Kind::PointerDown, x, y}; }
    static ButtonEvent pointerMove(int x, int y) { return {Kind::PointerMove, x, y}; }
    static ButtonEvent pointerUp(int x, int y) { return {Kind::PointerUp, x, y}; }
    static ButtonEvent keyDown(ButtonKey key, bool repeat = false) {
        return {Kind::KeyDown, 0, 0, key, repeat};
    }
    static ButtonEvent keyUp(ButtonKey key) { return {Kind::KeyUp, 0, 0, key}; }
    static ButtonEvent focusLost() { return {Kind::FocusLost}; }
};

struct ButtonOutcome {
    bool pressed = false; // the look to draw now (RenderState::buttonPressed)
    bool clicked = false; // the click handler runs
};

class ButtonBehaviour {
  public:
    // `button`: the control's position in the renderer; -1 when the window has none, and then
    // nothing happens.
    explicit ButtonBehaviour(int button = -1) : button_(button) {}

    int button() const { return button_; }
    // The renderer hit-tests the pointer (FormRenderer::buttonAt) as the window is laid out now.
    ButtonOutcome handle(const FormRenderer& renderer, const ButtonEvent& event);

    bool pressed() const { return pressedLook_; }
    // The pointer went down on the button and has not come up: where the system asks it, the
    // window holds the pointer (Windows' capture) until then.
    bool holdsPointer() const { return pointerHeld_; }

  private:
    void endPress();

    int button_;
    bool press_ = false;       // a press is under way
    bool pointerHeld_ = false; // the primary pointer button went down on the button
    bool pressedLook_ = false;
};

} // namespace platform
