// The main window as screen readers see it: its client area answers WM_GETOBJECT with the
// window's own IAccessible, and the button's default action comes back as a message.
#include "platform/windows/main_window.h"

namespace platform::windows {

WindowAccessibility& MainWindow::accessibility() {
    if (!accessibility_) {
        accessibility_ = std::make_unique<WindowAccessibility>(window_, form_);
    }
    return *accessibility_;
}

LRESULT MainWindow::onGetObject(WPARAM wParam, LPARAM lParam) {
    if (core_) {
        if (const LRESULT object =
                accessibility().answer(wParam, lParam, core_->renderer(), core_->state())) {
            return object;
        }
    }
    return DefWindowProcW(window_, WM_GETOBJECT, wParam, lParam);
}

void MainWindow::onDefaultAction() {
    // As a click of the button. One asked for just before a box came up is dropped: the button
    // is unavailable while the box is up.
    if (core_ && IsWindowEnabled(window_)) {
        core_->screenReaderClicked();
    }
}

void MainWindow::changed(const FormRenderer& renderer, const RenderState& state) {
    accessibility().update(renderer, state);
}

void MainWindow::focused() {
    accessibility().focusGained();
}

void MainWindow::availabilityChanged(bool) {
    accessibility().enabledChanged();
}

} // namespace platform::windows
