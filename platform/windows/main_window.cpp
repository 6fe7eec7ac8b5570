// Making the main window: its class, frame, icons and layout at its DPI; and what the back end
// asks of it (show, repaint, a new caption, the end).
#include "platform/windows/main_window.h"

#include "platform/runtime/runtime.h"
#include "platform/windows/dpi.h"
#include "platform/windows/wide_text.h"

#include <algorithm>

namespace platform::windows {

namespace {

constexpr wchar_t ClassName[] = L"PravelonQuadro";
// A fixed frame: a title, the system menu and the minimise box; no resizing, no maximising.
constexpr DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD ExStyle = 0;
// The program's icon group, the same two pictures as the window's icon.
constexpr WORD IconGroup = 1;

void registerClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    if (GetClassInfoExW(instance, ClassName, &windowClass)) {
        return;
    }
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = ClassName;
    RegisterClassExW(&windowClass);
}

HICON loadIcon(HINSTANCE instance, int size) {
    return static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(IconGroup), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

} // namespace

MainWindow::MainWindow(HINSTANCE instance, const FormDescription& form) : form_(form) {
    // The pictures first: a broken one fails the load, before any window exists.
    pictures_.preload(form);

    registerClass(instance, procedure);
    const std::wstring title = toWide(form.caption);
    window_ =
        CreateWindowExW(ExStyle, ClassName, title.c_str(), Style, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    if (window_ == nullptr) {
        raiseError(error_number::OutOfMemory);
    }
    icon_ = loadIcon(instance, GetSystemMetrics(SM_CXICON));
    smallIcon_ = loadIcon(instance, GetSystemMetrics(SM_CXSMICON));
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));

    layOut(dpiOfWindow(window_));
    // The button's place in the table is the same at every DPI: a press goes on through a
    // change of DPI.
    button_ = ButtonBehaviour(renderer_->find(form_.clickControl));
    fitToClientArea(nullptr);
}

MainWindow::~MainWindow() {
    destroy();
    if (icon_ != nullptr) {
        DestroyIcon(icon_);
    }
    if (smallIcon_ != nullptr) {
        DestroyIcon(smallIcon_);
    }
}

void MainWindow::layOut(int dpi) {
    renderer_ =
        std::make_unique<FormRenderer>(form_, dpi, [this](ImageId id, int width, int height) {
            return pictures_.get(id, width, height);
        });
    canvas_.resize(renderer_->clientWidth(), renderer_->clientHeight());
    invalidate();
}

// Sizes the frame around the client area; without a place, centres it on its monitor.
void MainWindow::fitToClientArea(const POINT* topLeft) {
    const SIZE size = windowSizeForClient(renderer_->clientWidth(), renderer_->clientHeight(),
                                          Style, ExStyle, renderer_->dpi());
    POINT place{};
    if (topLeft != nullptr) {
        place = *topLeft;
    } else {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
        const RECT& work = monitor.rcWork;
        place.x = work.left + std::max(0L, (work.right - work.left - size.cx) / 2);
        place.y = work.top + std::max(0L, (work.bottom - work.top - size.cy) / 2);
    }
    SetWindowPos(window_, nullptr, place.x, place.y, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame the system draws may differ from the one it reckons for the DPI (its metrics
    // are still those of the old monitor while the window moves): the client area decides.
    RECT client{};
    GetClientRect(window_, &client);
    const int wider = renderer_->clientWidth() - (client.right - client.left);
    const int taller = renderer_->clientHeight() - (client.bottom - client.top);
    if (wider != 0 || taller != 0) {
        SetWindowPos(window_, nullptr, 0, 0, size.cx + wider, size.cy + taller,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
}

void MainWindow::show() {
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    UpdateWindow(window_);
}

void MainWindow::repaint() {
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void MainWindow::setCaption(TextView control, const Text& caption) {
    const int position = renderer_->find(control);
    if (position < 0) {
        raiseError(error_number::ObjectNotSet);
    }
    state_.captions[position] = caption;
    invalidate();
    accessibility().update(*renderer_, state_);
}

void MainWindow::destroy() {
    ending_ = true;
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
}

void MainWindow::invalidate() {
    dirty_ = true;
    if (window_ != nullptr) {
        InvalidateRect(window_, nullptr, FALSE);
    }
}

} // namespace platform::windows
