// The DPI of a window and the frame around a client area at that DPI. The per-monitor calls
// of Windows 10 are looked up in user32 when present; older systems give the screen's DPI.
#pragma once

#include <windows.h>

namespace platform::windows {

int dpiOfWindow(HWND window);
// The outer rectangle of a window with this style around the client rectangle at `dpi`.
RECT windowRectForClient(const RECT& client, DWORD style, DWORD exStyle, int dpi);
// The outer size of a window with this style whose client area is width x height at `dpi`.
SIZE windowSizeForClient(int width, int height, DWORD style, DWORD exStyle, int dpi);

} // namespace platform::windows
