// The main window's painting: the renderer paints the off-screen bitmap when something changed,
// and each paint copies the part asked for to the screen; a copy asked for into another device
// context (WM_PRINTCLIENT) is made from the same bitmap.
#include "platform/windows/main_window.h"

namespace platform::windows {

LRESULT MainWindow::onEraseBackground() {
    return 1; // the paint covers every pixel
}

void MainWindow::paintOffScreen() {
    if (dirty_ && core_) {
        core_->renderer().paint(canvas_, core_->state());
        GdiFlush();
        dirty_ = false;
    }
}

void MainWindow::onPaint() {
    PAINTSTRUCT paint{};
    const HDC screen = BeginPaint(window_, &paint);
    paintOffScreen();
    const RECT& area = paint.rcPaint;
    BitBlt(screen, area.left, area.top, area.right - area.left, area.bottom - area.top,
           canvas_.dc(), area.left, area.top, SRCCOPY);
    EndPaint(window_, &paint);
}

void MainWindow::onPrintClient(HDC target) {
    paintOffScreen();
    if (core_) {
        BitBlt(target, 0, 0, core_->renderer().clientWidth(), core_->renderer().clientHeight(),
               canvas_.dc(), 0, 0, SRCCOPY);
    }
}

} // namespace platform::windows
