// What the window tests ask of the program's main window from another process, as the system
// sees it:
//
//     main_window_probe close    posts WM_CLOSE to it, as the task manager does when the user
//                                ends the task, whatever the window is doing;
//     main_window_probe rect     prints its outer rectangle, its client area's size, its DPI and
//                                its monitor's work area: "window L T R B client W H dpi D work
//                                L T R B".
//
// Exits 0 when done, 3 when there is no such window, 2 for a wrong command line.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        return 2;
    }
    HWND window = FindWindowW(L"PravelonQuadro", nullptr);
    if (window == nullptr) {
        return 3;
    }
    if (std::wcscmp(argv[1], L"close") == 0) {
        return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 3;
    }
    if (std::wcscmp(argv[1], L"rect") == 0) {
        RECT outer{};
        RECT client{};
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client) ||
            !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
            return 3;
        }
        const RECT& work = monitor.rcWork;
        std::printf("window %ld %ld %ld %ld client %ld %ld dpi %u work %ld %ld %ld %ld\n",
                    outer.left, outer.top, outer.right, outer.bottom, client.right, client.bottom,
                    GetDpiForWindow(window), work.left, work.top, work.right, work.bottom);
        return 0;
    }
    return 2;
}
