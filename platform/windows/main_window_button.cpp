// The window's one button, drawn by the renderer: the mouse, the keys and the focus are handed to
// its portable behaviour (platform/drawing/button_behaviour.h), which decides its look and its
// clicks; a click runs the form's click handler. The window's focus is the button's.
#include "platform/windows/main_window.h"

#include "platform/runtime/runtime.h"

namespace platform::windows {

namespace {

ButtonKey buttonKey(WPARAM key) {
    switch (key) {
    case VK_SPACE:
        return ButtonKey::Space;
    case VK_RETURN:
        return ButtonKey::Enter;
    default:
        return ButtonKey::Other;
    }
}

} // namespace

void MainWindow::onLButtonDown(int x, int y) {
    press(ButtonEvent::pointerDown(x, y));
}

void MainWindow::onMouseMove(int x, int y) {
    press(ButtonEvent::pointerMove(x, y));
}

void MainWindow::onLButtonUp(int x, int y) {
    press(ButtonEvent::pointerUp(x, y));
}

void MainWindow::onCaptureChanged(HWND capture) {
    // Another window took the pointer: the press ends, as when the focus goes.
    if (capture != window_ && button_.holdsPointer()) {
        press(ButtonEvent::focusLost());
    }
}

void MainWindow::onKeyDown(WPARAM key, LPARAM flags) {
    const bool repeated = (flags & (1L << 30)) != 0; // the key was already down
    press(ButtonEvent::keyDown(buttonKey(key), repeated));
}

void MainWindow::onKeyUp(WPARAM key) {
    press(ButtonEvent::keyUp(buttonKey(key)));
}

void MainWindow::onSetFocus() {
    setFocusMark(true); // the button is the one control that takes the focus
    accessibility().focusGained();
}

void MainWindow::onKillFocus() {
    press(ButtonEvent::focusLost());
    setFocusMark(false);
}

void MainWindow::press(const ButtonEvent& event) {
    if (!renderer_) {
        return;
    }
    const bool held = button_.holdsPointer();
    const ButtonOutcome outcome = button_.handle(*renderer_, event);
    // The pointer is the window's while a press by it lasts, wherever it goes.
    if (!held && button_.holdsPointer()) {
        SetCapture(window_);
    } else if (held && !button_.holdsPointer() && GetCapture() == window_) {
        ReleaseCapture();
    }
    setPressed(outcome.pressed);
    if (outcome.clicked) {
        click();
    }
}

void MainWindow::setPressed(bool pressed) {
    if (state_.buttonPressed != pressed) {
        state_.buttonPressed = pressed;
        invalidate();
    }
}

void MainWindow::setFocusMark(bool shown) {
    if (state_.buttonFocused != shown) {
        state_.buttonFocused = shown;
        invalidate();
    }
}

void MainWindow::click() {
    if (!ending_ && form_.onClick != nullptr) {
        runEntryPoint(form_.onClick);
    }
}

} // namespace platform::windows
