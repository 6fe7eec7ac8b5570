#include "platform/windows/pointer.h"

#include "platform/runtime/runtime.h"

namespace platform::windows {

namespace {

bool busy = false;

HCURSOR currentCursor() {
    return LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW);
}

// Whether the pointer lies over a window of this program's thread.
bool overOwnWindow() {
    POINT position{};
    if (!GetCursorPos(&position)) {
        return false;
    }
    const HWND under = WindowFromPoint(position);
    return under != nullptr && GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId();
}

} // namespace

void setPointerCode(std::int16_t code) {
    busy = code == BusyPointer;
    if (overOwnWindow()) {
        SetCursor(currentCursor()); // at once, not at the next move of the mouse
    }
}

bool applyPointer(HWND, LPARAM hitTest) {
    // Busy: everywhere over the window, frame included. Otherwise the system's own pointers
    // stay on the frame and the arrow shows over the client area.
    if (busy || LOWORD(hitTest) == HTCLIENT) {
        SetCursor(currentCursor());
        return true;
    }
    return false;
}

} // namespace platform::windows
