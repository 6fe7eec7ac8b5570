// The main window's painting: the renderer paints the off-screen bitmap when something changed,
// and each paint copies the part asked for to the screen.
#include "platform/windows/main_window.h"

namespace platform::windows {

LRESULT MainWindow::onEraseBackground() {
    return 1; // the paint covers every pixel
}

void MainWindow::onPaint() {
    PAINTSTRUCT paint{};
    const HDC screen = BeginPaint(window_, &paint);
    if (dirty_ && renderer_) {
        renderer_->paint(canvas_, state_);
        GdiFlush();
        dirty_ = false;
    }
    const RECT& area = paint.rcPaint;
    BitBlt(screen, area.left, area.top, area.right - area.left, area.bottom - area.top,
           canvas_.dc(), area.left, area.top, SRCCOPY);
    EndPaint(window_, &paint);
}

} // namespace platform::windows
