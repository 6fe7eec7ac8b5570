// The application-wide mouse pointer: the run-time's code 11 shows the busy pointer over the
// program's windows, 0 the arrow.
#pragma once

#include <windows.h>

#include <cstdint>

namespace platform::windows {

void setPointerCode(std::int16_t code);
// For WM_SETCURSOR: true when the pointer was set for the window.
bool applyPointer(HWND window, LPARAM hitTest);

} // namespace platform::windows
