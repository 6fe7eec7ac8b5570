#include "platform/linux/form_window.h"

#include <X11/keysym.h>

namespace platform::linux_backend {

ButtonInput FormWindow::handleInput(const XEvent& event, bool escapeClicks) {
    switch (event.type) {
    case ButtonPress:
        if (event.xbutton.button == Button1 &&
            renderer->buttonAt(event.xbutton.x, event.xbutton.y) == button && button >= 0) {
            mouseHeld = true;
            state.buttonPressed = true;
            redraw();
        }
        return ButtonInput::Nothing;
    case MotionNotify:
        if (mouseHeld) {
            const bool inside =
                renderer->buttonAt(event.xmotion.x, event.xmotion.y) == button || keyHeld;
            if (inside != state.buttonPressed) {
                state.buttonPressed = inside;
                redraw();
            }
        }
        return ButtonInput::Nothing;
    case ButtonRelease:
        if (event.xbutton.button == Button1 && mouseHeld) {
            mouseHeld = false;
            state.buttonPressed = keyHeld;
            redraw();
            if (renderer->buttonAt(event.xbutton.x, event.xbutton.y) == button) {
                return ButtonInput::Click;
            }
        }
        return ButtonInput::Nothing;
    case KeyPress: {
        XKeyEvent key = event.xkey;
        const KeySym symbol = XLookupKeysym(&key, 0);
        if (symbol == XK_F4 && (key.state & Mod1Mask) != 0) {
            return ButtonInput::Close;
        }
        if (button < 0) {
            return ButtonInput::Nothing;
        }
        if (symbol == XK_space) {
            keyHeld = true;
            if (!state.buttonPressed) {
                state.buttonPressed = true;
                redraw();
            }
            return ButtonInput::Nothing;
        }
        if (symbol == XK_Return || symbol == XK_KP_Enter || (escapeClicks && symbol == XK_Escape)) {
            return ButtonInput::Click;
        }
        return ButtonInput::Nothing;
    }
    case KeyRelease: {
        XKeyEvent key = event.xkey;
        if (XLookupKeysym(&key, 0) == XK_space && keyHeld) {
            keyHeld = false;
            state.buttonPressed = mouseHeld;
            redraw();
            return ButtonInput::Click;
        }
        return ButtonInput::Nothing;
    }
    default:
        return ButtonInput::Nothing;
    }
}

} // namespace platform::linux_backend
