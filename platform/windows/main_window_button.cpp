// The window's one button, drawn by the renderer: the mouse, the keys, the focus and the
// window's enabling are handed to the window core (platform/window/window_core.h), which decides
// its look, its clicks and the window's activation. The window's focus is the button's.
#include "platform/windows/main_window.h"

#include "platform/runtime/runtime.h"

namespace platform::windows {

namespace {

WindowKey windowKey(WPARAM key) {
    switch (key) {
    case VK_SPACE:
        return WindowKey::Space;
    case VK_RETURN:
        return WindowKey::Enter;
    case VK_ESCAPE:
        return WindowKey::Escape;
    default:
        return WindowKey::Other; // F4 comes with Alt only as a system key, for the frame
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
    if (capture != window_ && core_) {
        core_->pointerLost();
    }
}

void MainWindow::onKeyDown(WPARAM key, LPARAM flags) {
    const bool repeated = (flags & (1L << 30)) != 0; // the key was already down
    if (core_) {
        core_->keyPressed(KeyInput{windowKey(key), false, repeated});
    }
}

void MainWindow::onKeyUp(WPARAM key) {
    if (core_) {
        core_->keyReleased(windowKey(key));
    }
}

void MainWindow::onSetFocus() {
    // The button is the one control that takes the focus: the window is active.
    if (core_ && !ending_) {
        core_->focusGained();
    }
}

void MainWindow::onKillFocus() {
    if (core_) {
        const bool held = core_->buttonHoldsPointer();
        core_->focusLost();
        followPress(held);
    }
}

void MainWindow::onEnable(bool enabled) {
    // The system's own box disables the window it belongs to while it is up.
    if (!core_) {
        return;
    }
    const bool held = core_->buttonHoldsPointer();
    if (enabled) {
        core_->release(false);
    } else {
        core_->hold();
    }
    followPress(held);
}

void MainWindow::press(const ButtonEvent& event) {
    if (!core_) {
        return;
    }
    const bool held = core_->buttonHoldsPointer();
    core_->pointer(event);
    followPress(held);
}

void MainWindow::followPress(bool held) {
    // The pointer is the window's while a press by it lasts, wherever it goes.
    if (!held && core_->buttonHoldsPointer()) {
        SetCapture(window_);
    } else if (held && !core_->buttonHoldsPointer() && GetCapture() == window_) {
        ReleaseCapture();
    }
}

void MainWindow::onClicked() {
    if (!ending_ && form_.onClick != nullptr) {
        runEntryPoint(form_.onClick);
    }
}

} // namespace platform::windows
