// The window's one button, drawn by the renderer: pressed and released over it with the mouse,
// or with Space or Enter while the window has the focus (the button always holds it), it runs
// the form's click handler.
#include "platform/windows/main_window.h"

#include "platform/runtime/runtime.h"

namespace platform::windows {

void MainWindow::onLButtonDown(int x, int y) {
    if (renderer_ && button_ >= 0 && renderer_->buttonAt(x, y) == button_) {
        SetCapture(window_);
        tracking_ = true;
        setPressed(true);
    }
}

void MainWindow::onMouseMove(int x, int y) {
    if (tracking_) {
        setPressed(renderer_->buttonAt(x, y) == button_);
    }
}

void MainWindow::onLButtonUp(int x, int y) {
    if (!tracking_) {
        return;
    }
    tracking_ = false;
    ReleaseCapture();
    setPressed(false);
    // Pressed and released over the button.
    if (renderer_->buttonAt(x, y) == button_) {
        click();
    }
}

void MainWindow::onCaptureChanged() {
    if (tracking_) {
        tracking_ = false;
        setPressed(false);
    }
}

void MainWindow::onKeyDown(WPARAM key, LPARAM flags) {
    const bool repeated = (flags & (1L << 30)) != 0;
    if (key == VK_SPACE && !repeated) {
        spaceDown_ = true;
        setPressed(true);
    } else if (key == VK_RETURN && !repeated) {
        click();
    }
}

void MainWindow::onKeyUp(WPARAM key) {
    if (key == VK_SPACE && spaceDown_) {
        spaceDown_ = false;
        setPressed(false);
        click();
    }
}

void MainWindow::onSetFocus() {
    setFocusMark(true); // the button is the one control that takes the focus
    accessibility().focusGained();
}

void MainWindow::onKillFocus() {
    spaceDown_ = false;
    if (tracking_) {
        tracking_ = false;
        ReleaseCapture();
    }
    setPressed(false);
    setFocusMark(false);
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
