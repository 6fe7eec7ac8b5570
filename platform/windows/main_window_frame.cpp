// The main window's life as a window of the system: activation, which runs the form's handler;
// the pointer over it; a change of DPI; and its end, through the frame or destroyed.
#include "platform/windows/main_window.h"

#include "platform/runtime/runtime.h"
#include "platform/windows/pointer.h"
#include "platform/windows/work_area.h"

namespace platform::windows {

LRESULT MainWindow::onActivate(WPARAM wParam, LPARAM lParam) {
    // Takes the focus: the core's activation comes with it (onSetFocus).
    return DefWindowProcW(window_, WM_ACTIVATE, wParam, lParam);
}

void MainWindow::onActivated() {
    if (!ending_ && form_.onActivate != nullptr) {
        runEntryPoint(form_.onActivate);
    }
}

LRESULT MainWindow::onSetCursor(WPARAM wParam, LPARAM lParam) {
    if (applyPointer(window_, lParam)) {
        return TRUE;
    }
    return DefWindowProcW(window_, WM_SETCURSOR, wParam, lParam);
}

void MainWindow::onDpiChanged(int dpi, const RECT& suggested) {
    // The window goes where the system suggests, inside the work area of the monitor there.
    const PixelRect workArea = workAreaAt(suggested);
    layOut(dpi, workArea);
    const POINT topLeft{suggested.left, suggested.top};
    fitToClientArea(&topLeft, workArea);
}

void MainWindow::onClose() {
    if (core_) {
        core_->closeRequested();
    } else {
        onCloseAsked();
    }
}

void MainWindow::onCloseAsked() {
    // Through the frame, Alt+F4 or the system, while a box is up too: no handler of the program
    // runs, and the program ends because no window of it is left.
    if (!ending_) {
        DestroyWindow(window_);
    }
}

void MainWindow::onDestroy() {
    accessibility_.reset(); // what screen readers still hold is cut off from the window
    PostQuitMessage(0);
}

void MainWindow::onNcDestroy() {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    window_ = nullptr;
}

} // namespace platform::windows
