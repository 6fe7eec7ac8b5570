#include "platform/windows/main_window.h"

#include "platform/runtime/runtime.h"
#include "platform/windows/dpi.h"
#include "platform/windows/pointer.h"
#include "platform/windows/wide_text.h"

#include <windowsx.h>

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
    button_ = renderer_->find(form_.clickControl);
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
        raiseError(error_number::InvalidCall);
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

void MainWindow::setPressed(bool pressed) {
    if (state_.buttonPressed != pressed) {
        state_.buttonPressed = pressed;
        invalidate();
    }
}

void MainWindow::click() {
    if (!ending_ && form_.onClick != nullptr) {
        runEntryPoint(form_.onClick);
    }
}

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->handle(message, wParam, lParam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_PAINT:
        onPaint();
        return 0;
    case WM_ACTIVATE:
        return onActivate(wParam, lParam);
    case WM_SETCURSOR:
        if (applyPointer(window_, lParam)) {
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        onLeftButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_MOUSEMOVE:
        onMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        onLeftButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_CAPTURECHANGED:
        if (tracking_) {
            tracking_ = false;
            setPressed(false);
        }
        return 0;
    case WM_KEYDOWN:
        onKeyDown(wParam, lParam);
        return 0;
    case WM_KEYUP:
        onKeyUp(wParam);
        return 0;
    case WM_SETFOCUS:
        onFocus();
        return 0;
    case WM_KILLFOCUS:
        onLostFocus();
        return 0;
    case WM_DPICHANGED:
        onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_CLOSE:
        onClose();
        return 0;
    case WM_DESTROY:
        onDestroy();
        return 0;
    case WM_GETOBJECT:
        if (const LRESULT object = accessibility().answer(wParam, lParam, *renderer_, state_)) {
            return object;
        }
        break;
    case WindowAccessibility::DefaultActionMessage:
        click();
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        window_ = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void MainWindow::onPaint() {
    PAINTSTRUCT paint{};
    const HDC screen = BeginPaint(window_, &paint);
    if (dirty_ && renderer_) {
        renderer_->paint(canvas_, state_);
        GdiFlush();
        dirty_ = false;
    }
    const RECT& area = paint.rcPaint;
    BitBlt(screen, area.left, area.top, area.right - area.left, area.bottom - area.top,
           canvas_.dc(), area.left, area.top, SRCCOPY);
    EndPaint(window_, &paint);
}

LRESULT MainWindow::onActivate(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = DefWindowProcW(window_, WM_ACTIVATE, wParam, lParam); // takes the focus
    const WORD state = LOWORD(wParam);
    if ((state == WA_ACTIVE || state == WA_CLICKACTIVE) && !ending_ &&
        form_.onActivate != nullptr) {
        runEntryPoint(form_.onActivate);
    }
    return result;
}

void MainWindow::onLeftButtonDown(int x, int y) {
    if (renderer_ && button_ >= 0 && renderer_->buttonAt(x, y) == button_) {
        SetCapture(window_);
        tracking_ = true;
        setPressed(true);
    }
}

void MainWindow::onMouseMove(int x, int y) {
    if (tracking_) {
        setPressed(renderer_->buttonAt(x, y) == button_);
    }
}

void MainWindow::onLeftButtonUp(int x, int y) {
    if (!tracking_) {
        return;
    }
    tracking_ = false;
    ReleaseCapture();
    setPressed(false);
    // Pressed and released over the button.
    if (renderer_->buttonAt(x, y) == button_) {
        click();
    }
}

void MainWindow::onKeyDown(WPARAM key, LPARAM flags) {
    const bool repeated = (flags & (1L << 30)) != 0;
    if (key == VK_SPACE && !repeated) {
        spaceDown_ = true;
        setPressed(true);
    } else if (key == VK_RETURN && !repeated) {
        click();
    }
}

void MainWindow::onKeyUp(WPARAM key) {
    if (key == VK_SPACE && spaceDown_) {
        spaceDown_ = false;
        setPressed(false);
        click();
    }
}

void MainWindow::setFocusMark(bool shown) {
    if (state_.buttonFocused != shown) {
        state_.buttonFocused = shown;
        invalidate();
    }
}

void MainWindow::onFocus() {
    setFocusMark(true); // the button is the one control that takes the focus
    accessibility().focusGained();
}

void MainWindow::onLostFocus() {
    spaceDown_ = false;
    if (tracking_) {
        tracking_ = false;
        ReleaseCapture();
    }
    setPressed(false);
    setFocusMark(false);
}

void MainWindow::onClose() {
    // Through the frame, Alt+F4 or the system: no handler of the program runs, and the program
    // ends because no window of it is left.
    if (!ending_) {
        DestroyWindow(window_);
    }
}

void MainWindow::onDestroy() {
    accessibility_.reset();
    PostQuitMessage(0);
}

WindowAccessibility& MainWindow::accessibility() {
    if (!accessibility_) {
        accessibility_ = std::make_unique<WindowAccessibility>(window_, form_);
    }
    return *accessibility_;
}

void MainWindow::onDpiChanged(int dpi, const RECT& suggested) {
    layOut(dpi);
    const POINT topLeft{suggested.left, suggested.top};
    fitToClientArea(&topLeft);
}

} // namespace platform::windows
