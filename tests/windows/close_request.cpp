// Asks the program's main window to close, as the system's task manager does when the user ends
// the task: WM_CLOSE posted to it, whatever it is doing. Exits 0 once posted, 3 when there is no
// such window.
#include <windows.h>

int wmain() {
    HWND window = FindWindowW(L"PravelonQuadro", nullptr);
    if (window == nullptr || !PostMessageW(window, WM_CLOSE, 0, 0)) {
        return 3;
    }
    return 0;
}
