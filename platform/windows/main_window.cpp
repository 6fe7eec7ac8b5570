// Making the main window: its class, frame, icons and layout at its DPI; and what the back end
// asks of it (show, repaint, a new caption, the end).
#include "platform/windows/main_window.h"

#include "platform/drawing/dpi_range.h"
#include "platform/runtime/runtime.h"
#include "platform/window/high_contrast.h"
#include "platform/windows/dpi.h"
#include "platform/windows/system_colours.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/work_area.h"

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

    highContrast_ = chooseHighContrast(highContrastPalette(systemColours()));
    const PixelRect workArea = workAreaOfWindow(window_);
    layOut(dpiOfWindow(window_), workArea);
    fitToClientArea(nullptr, workArea);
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

void MainWindow::layOut(int monitorDpi, const PixelRect& workArea) {
    monitorDpi_ = monitorDpi;
    drawAt(fittingDpi(form_.clientWidth, form_.clientHeight, monitorDpi,
                      frameAround(Style, ExStyle, monitorDpi), workArea));
}

void MainWindow::drawAt(int dpi) {
    if (!core_) {
        core_ = std::make_unique<WindowCore>(
            form_,
            [this](ImageId id, int width, int height) { return pictures_.get(id, width, height); },
            dpi, highContrast_, WindowSettings{false, true, true},
            static_cast<WindowCore::Owner&>(*this));
        canvas_.resize(core_->renderer().clientWidth(), core_->renderer().clientHeight());
        core_->attach(*this, *this);
        invalidate();
        return;
    }
    if (core_->renderer().dpi() != dpi) {
        // The pictures and fonts of the old size are not drawn again: they go before the new
        // ones are made.
        canvas_.releaseFonts();
        fonts_.clear();
        pictures_.clear();
    }
    auto renderer = core_->layOut(dpi, highContrast_);
    canvas_.resize(renderer->clientWidth(), renderer->clientHeight());
    canvas_.setScaled(dpi != DesignDpi);
    core_->adopt(std::move(renderer));
}

// Sizes the frame (the system's, at the monitor's DPI) around the client area and puts the
// window inside the work area: at topLeft where given, moved as little as it takes, else
// centred.
void MainWindow::fitToClientArea(const POINT* topLeft, const PixelRect& workArea) {
    const SIZE size =
        windowSizeForClient(core_->renderer().clientWidth(), core_->renderer().clientHeight(),
                            Style, ExStyle, monitorDpi_);
    const PixelRect placed =
        topLeft != nullptr
            ? keptInside(PixelRect{topLeft->x, topLeft->y, size.cx, size.cy}, workArea)
            : centredIn(workArea, size.cx, size.cy);
    SetWindowPos(window_, nullptr, placed.x, placed.y, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame the system draws may differ from the one it reckons for the DPI (its metrics
    // are still those of the old monitor while the window moves): the client area decides.
    RECT client{};
    GetClientRect(window_, &client);
    const int wider = core_->renderer().clientWidth() - (client.right - client.left);
    const int taller = core_->renderer().clientHeight() - (client.bottom - client.top);
    if (wider != 0 || taller != 0) {
        const PixelRect corrected =
            keptInside(PixelRect{placed.x, placed.y, size.cx + wider, size.cy + taller}, workArea);
        SetWindowPos(window_, nullptr, corrected.x, corrected.y, corrected.width, corrected.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void MainWindow::show() {
    if (window_ == nullptr) {
        return; // closed: a window that is gone shows no more
    }
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    // Whether or not the system made it the active window.
    core_->shown();
    UpdateWindow(window_);
}

void MainWindow::repaint() {
    if (window_ == nullptr) {
        return; // without a window, RedrawWindow would repaint the whole desktop
    }
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void MainWindow::setCaption(TextView control, const Text& caption) {
    if (!core_->setCaption(control, caption)) {
        raiseError(error_number::ObjectNotSet);
    }
}

void MainWindow::destroy() {
    ending_ = true;
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
}

void MainWindow::present(const FormRenderer&, const RenderState&) {
    invalidate();
}

void MainWindow::invalidate() {
    dirty_ = true;
    if (window_ != nullptr) {
        InvalidateRect(window_, nullptr, FALSE);
    }
}

} // namespace platform::windows
