#include "platform/windows/work_area.h"

#include "platform/windows/dpi.h"

namespace platform::windows {

namespace {

PixelRect workAreaOf(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
        // No monitor to ask: the primary screen's work area.
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        return toPixelRect(work);
    }
    return toPixelRect(info.rcWork);
}

} // namespace

PixelRect toPixelRect(const RECT& rect) {
    return PixelRect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

PixelRect workAreaOfWindow(HWND window) {
    return workAreaOf(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY));
}

PixelRect workAreaAt(const RECT& rect) {
    return workAreaOf(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST));
}

FrameExtents frameAround(DWORD style, DWORD exStyle, int dpi) {
    const RECT outer = windowRectForClient(RECT{0, 0, 0, 0}, style, exStyle, dpi);
    return FrameExtents{-outer.left, outer.right, -outer.top, outer.bottom};
}

} // namespace platform::windows
