// Pravelon.exe's start-up, told whether high contrast is on from where Windows keeps the user's
// choice (HKCU\Control Panel\Accessibility\HighContrast, its Flags), for the window tests: Wine
// keeps SPI_GETHIGHCONTRAST off whatever that says. The system colours are the system's own.
//
// Wine keeps each process's system colours to itself: SetSysColors in another process tells
// the window, but changes none of the colours it reads. So this program sets them itself when a
// test asks: a message-only window of the class "PravelonSystemColours" takes WM_COPYDATA with
// settings "INDEX=RRGGBB ..." and hands them to SetSysColors, which tells every window.
#include "platform/runtime/runtime.h"
#include "platform/windows/system_colours.h"
#include "platform/windows/windows_backend.h"
#include "startup/MainPravel.h"

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

class RegistryHighContrast : public platform::windows::SystemColours {
  public:
    bool highContrastOn() const override {
        wchar_t flags[32] = {};
        DWORD size = sizeof(flags);
        if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Accessibility\\HighContrast", L"Flags",
                         RRF_RT_REG_SZ, nullptr, flags, &size) != ERROR_SUCCESS) {
            return false;
        }
        return (std::wcstoul(flags, nullptr, 10) & HCF_HIGHCONTRASTON) != 0;
    }
};

// "5=000080 8=FFFFFF": COLOR_WINDOW navy, COLOR_WINDOWTEXT white.
bool setSystemColours(const std::wstring& settings) {
    std::vector<int> indexes;
    std::vector<COLORREF> colours;
    const wchar_t* at = settings.c_str();
    while (*at != L'\0') {
        wchar_t* rest = nullptr;
        const long index = std::wcstol(at, &rest, 10);
        if (rest == at || *rest != L'=') {
            return false;
        }
        const unsigned long rgb = std::wcstoul(rest + 1, &rest, 16);
        indexes.push_back(static_cast<int>(index));
        colours.push_back(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        at = rest;
        while (*at == L' ') {
            ++at;
        }
    }
    return SetSysColors(static_cast<int>(indexes.size()), indexes.data(), colours.data()) != 0;
}

LRESULT CALLBACK colourSetter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const std::wstring settings(static_cast<const wchar_t*>(data->lpData),
                                    data->cbData / sizeof(wchar_t));
        return setSystemColours(settings) ? TRUE : FALSE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void makeColourSetter(HINSTANCE instance) {
    WNDCLASSW setterClass{};
    setterClass.lpfnWndProc = colourSetter;
    setterClass.hInstance = instance;
    setterClass.lpszClassName = L"PravelonSystemColours";
    RegisterClassW(&setterClass);
    CreateWindowW(L"PravelonSystemColours", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                  nullptr);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    static platform::windows::WindowsBackend backend(instance);
    static RegistryHighContrast colours;
    platform::windows::useSystemColours(&colours);
    makeColourSetter(instance);
    platform::runProgram(Main);
}
