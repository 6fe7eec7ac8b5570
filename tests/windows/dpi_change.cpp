// Pravelon.exe's start-up with one thing more, for the window tests: once the window shows (just
// before the start-up's last step), the window is told, as the system tells it when it moves to
// another monitor, that its DPI is now 192, with the rectangle the system suggests for it.
#include "platform/runtime/run_observer.h"
#include "platform/runtime/runtime.h"
#include "platform/windows/windows_backend.h"
#include "startup/MainPravel.h"

#include <windows.h>

namespace {

constexpr int LastStep = 52;
constexpr WORD NewDpi = 192;

class DpiChange : public platform::RunObserver {
  public:
    void stepEntered(int stepNumber) override {
        if (stepNumber != LastStep) {
            return;
        }
        HWND window = FindWindowW(L"PravelonQuadro", nullptr);
        if (window == nullptr) {
            ExitProcess(3);
        }
        // A rectangle of the system's choosing: its top-left is where the window goes; its
        // size is not the window's business, which keeps its client area at the design size.
        RECT suggested{100, 80, 100 + 1400, 80 + 1000};
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(NewDpi, NewDpi),
                     reinterpret_cast<LPARAM>(&suggested));
    }
};

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    static platform::windows::WindowsBackend backend(instance);
    static DpiChange observer;
    platform::setRunObserver(&observer);
    platform::runProgram(Main);
}
