// The Windows baseline of the start-up benchmark: a bare Win32 program that opens a window of
// the same size and draws the same text runs with GDI, nothing else.
#include "bench/text_runs.h"
#include "platform/runtime/text.h"

#include <windows.h>

#include <map>
#include <string>

namespace {

bench::BaselineLayout layout;
std::map<std::wstring, HFONT> fonts;

std::wstring wide(const std::string& utf8) {
    const platform::Text text = platform::fromUtf8(utf8);
    return std::wstring(text.begin(), text.end());
}

HFONT fontFor(const bench::TextRun& run) {
    const std::wstring family = wide(bench::substituteFamily(run.font->family));
    const std::wstring key = family + L"/" + std::to_wstring(run.pixelSize) + L"/" +
                             std::to_wstring(run.font->weight) + (run.font->italic ? L"i" : L"");
    HFONT& font = fonts[key];
    if (font == nullptr) {
        font = CreateFontW(-run.pixelSize, 0, 0, 0, run.font->weight, run.font->italic, FALSE,
                           FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           ANTIALIASED_QUALITY, DEFAULT_PITCH, family.c_str());
    }
    return font;
}

void paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    const RECT notes{layout.notesX, layout.notesY, layout.notesX + layout.notesWidth,
                     layout.notesY + layout.notesHeight};
    HBRUSH light = CreateSolidBrush(RGB(224, 224, 224));
    FillRect(dc, &notes, light);
    DeleteObject(light);
    SetBkMode(dc, TRANSPARENT);
    for (const bench::TextRun& run : layout.runs) {
        SelectObject(dc, fontFor(run));
        TEXTMETRICW metrics;
        GetTextMetricsW(dc, &metrics);
        const std::wstring text = wide(run.utf8);
        TextOutW(dc, run.x, run.top + run.lineIndex * metrics.tmHeight, text.c_str(),
                 static_cast<int>(text.size()));
    }
    EndPaint(window, &ps);
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    layout = bench::mainWindowTextRuns();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = CreateSolidBrush(RGB(192, 192, 192));
    windowClass.lpszClassName = L"BareGdiWindow";
    RegisterClassW(&windowClass);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, layout.clientWidth, layout.clientHeight};
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowW(L"BareGdiWindow", L"Baseline", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                nullptr, instance, nullptr);
    ShowWindow(window, show);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
