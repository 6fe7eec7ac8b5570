// Where a window may stand: the work area of a monitor (the screen less the task bar and the
// docked tool bars), and the frame the system puts around a client area at a DPI.
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/drawing/window_fit.h"

#include <windows.h>

namespace platform::windows {

// The work area of the monitor the window is on (the primary one for a window off every
// monitor).
PixelRect workAreaOfWindow(HWND window);
// The work area of the monitor the rectangle is most on.
PixelRect workAreaAt(const RECT& rect);

// The frame around the client area of a window of that style at `dpi`.
FrameExtents frameAround(DWORD style, DWORD exStyle, int dpi);

PixelRect toPixelRect(const RECT& rect);

} // namespace platform::windows
