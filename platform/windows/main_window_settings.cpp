// The user's settings followed while the window shows: a change of the high-contrast choice or
// of the system's colours paints the window in the new colours; a change of the work area or of
// the display fits the window to it again.
#include "platform/windows/main_window.h"

#include "platform/window/high_contrast.h"
#include "platform/windows/system_colours.h"
#include "platform/windows/work_area.h"

namespace platform::windows {

void MainWindow::onSettingChange(WPARAM setting) {
    if (setting == SPI_SETWORKAREA) {
        fitAgain();
    }
    followColours();
}

void MainWindow::onSysColorChange() {
    followColours();
}

void MainWindow::onDisplayChange() {
    fitAgain();
}

void MainWindow::followColours() {
    std::optional<Palette> palette = chooseHighContrast(highContrastPalette(systemColours()));
    if (palette == highContrast_) {
        return;
    }
    highContrast_ = std::move(palette);
    fitAgain();
}

void MainWindow::fitAgain() {
    if (window_ == nullptr) {
        return;
    }
    if (IsIconic(window_)) {
        // Minimised, it has no place of its own to fit: the new colours at the size it has.
        drawAt(core_->renderer().dpi());
        return;
    }
    RECT outer{};
    GetWindowRect(window_, &outer);
    const PixelRect workArea = workAreaAt(outer);
    layOut(monitorDpi_, workArea);
    const POINT topLeft{outer.left, outer.top};
    fitToClientArea(&topLeft, workArea);
}

} // namespace platform::windows
