// What the window tests ask of the program's main window from another process, as the system
// sees it:
//
//     main_window_probe close    posts WM_CLOSE to it, as the task manager does when the user
//                                ends the task, whatever the window is doing;
//     main_window_probe rect     prints its outer rectangle, its client area's size, its DPI and
//                                its monitor's work area: "window L T R B client W H dpi D work
//                                L T R B";
//     main_window_probe settingchange
//                                tells every window, as the system does when the user switches
//                                high contrast on or off, that the setting changed;
//     main_window_probe syscolors INDEX=RRGGBB...
//                                has the window tests' high-contrast program set system colours
//                                (high_contrast.cpp).
//
// Exits 0 when done, 3 when there is no such window or it refused, 2 for a wrong command line.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// Hands the settings to the window tests' high-contrast program, which sets them.
int setSystemColours(int count, wchar_t** settings) {
    std::wstring joined;
    for (int i = 0; i < count; ++i) {
        joined += (i == 0 ? L"" : L" ") + std::wstring(settings[i]);
    }
    HWND setter = FindWindowExW(HWND_MESSAGE, nullptr, L"PravelonSystemColours", nullptr);
    if (setter == nullptr) {
        return 3;
    }
    COPYDATASTRUCT data{};
    data.cbData = static_cast<DWORD>(joined.size() * sizeof(wchar_t));
    data.lpData = joined.data();
    return SendMessageW(setter, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)) ? 0 : 3;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 2 && std::wcscmp(argv[1], L"syscolors") == 0) {
        return setSystemColours(argc - 2, argv + 2);
    }
    if (argc >= 2 && std::wcscmp(argv[1], L"settingchange") == 0) {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST,
                            reinterpret_cast<LPARAM>(L""), SMTO_ABORTIFHUNG, 10000, &result);
        return 0;
    }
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
