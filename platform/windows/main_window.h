// The program's main window on Win32: a window of its own class, painted whole by the window
// core's renderer (platform/window/window_core.h) into an off-screen bitmap. It has no child
// controls: the button is drawn by the renderer, and the mouse, the keyboard, the focus and the
// window's enabling are handed to the core (the button holds the focus whenever the window does).
#pragma once

#include "platform/drawing/picture_cache.h"
#include "platform/form.h"
#include "platform/window/window_core.h"
#include "platform/windows/accessible.h"
#include "platform/windows/fonts.h"
#include "platform/windows/gdi_canvas.h"

#include <windows.h>

#include <memory>
#include <optional>

namespace platform::windows {

class MainWindow : private WindowCore::Owner, private WindowSurface, private ScreenReaderLink {
  public:
    // Creates the window hidden, sized to the form's client area at the window's DPI (or less,
    // so that it fits its monitor's work area).
    MainWindow(HINSTANCE instance, const FormDescription& form);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow() override;

    HWND handle() const { return window_; }
    bool open() const { return window_ != nullptr; }
    // The look the button has now.
    bool buttonPressed() const { return core_->buttonPressed(); }

    void show();
    void repaint();
    void setCaption(TextView control, const Text& caption);
    // Destroys the window without running any handler of the program.
    void destroy();

  private:
    // The window procedure: finds the window's object and hands it the message.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Hands each message to its handler below, and nothing else (main_window_procedure.cpp).
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    // Painting (main_window_paint.cpp).
    LRESULT onEraseBackground();
    void onPaint();
    void onPrintClient(HDC target);
    // Paints the off-screen bitmap if something changed since.
    void paintOffScreen();

    // The button, driven by the mouse, the keyboard and the focus (main_window_button.cpp). The
    // window's focus is the button's: its focus mark shows while the window has it.
    void onLButtonDown(int x, int y);
    void onMouseMove(int x, int y);
    void onLButtonUp(int x, int y);
    void onCaptureChanged(HWND capture);
    void onKeyDown(WPARAM key, LPARAM flags);
    void onKeyUp(WPARAM key);
    void onSetFocus();
    void onKillFocus();
    void onEnable(bool enabled);

    // The window's life: activation, pointer, DPI and ending (main_window_frame.cpp).
    LRESULT onActivate(WPARAM wParam, LPARAM lParam);
    LRESULT onSetCursor(WPARAM wParam, LPARAM lParam);
    void onDpiChanged(int dpi, const RECT& suggested);
    void onClose();
    void onDestroy();
    void onNcDestroy();

    // The user's settings followed while the window shows (main_window_settings.cpp).
    void onSettingChange(WPARAM setting);
    void onSysColorChange();
    void onDisplayChange();
    // The high-contrast palette as the system now says, the window painted again in it where it
    // changed.
    void followColours();
    // The layout and the place for the work area the window is on now, its top-left kept.
    void fitAgain();

    // What screen readers are told (main_window_accessibility.cpp): the client area's
    // IAccessible, the button's default action, and the tree, made when first needed.
    LRESULT onGetObject(WPARAM wParam, LPARAM lParam);
    void onDefaultAction();
    WindowAccessibility& accessibility();

    // What the core asks of the window: its handlers run, its close, its picture, what screen
    // readers are told.
    void onClicked() override;
    void onCloseAsked() override;
    void onCloseAskedWhileHeld() override { onCloseAsked(); }
    void onActivated() override;
    void present(const FormRenderer& renderer, const RenderState& state) override;
    void changed(const FormRenderer& renderer, const RenderState& state) override;
    void focused() override;
    void deactivated() override {}
    void availabilityChanged(bool available) override;

    // The renderer at the monitor's DPI, or where the window would not fit the work area at
    // it, at the largest DPI at which it does (window_fit.h).
    void layOut(int monitorDpi, const PixelRect& workArea);
    // The renderer at that DPI, in the colours of the moment.
    void drawAt(int dpi);
    void fitToClientArea(const POINT* topLeft, const PixelRect& workArea);
    // The pointer handed to the core, captured while the button holds a press by it.
    void press(const ButtonEvent& event);
    // After the core's input: the pointer captured where a press by it began, let go where it
    // ended (`held`: whether it held one before).
    void followPress(bool held);
    void invalidate();

    const FormDescription& form_;
    HWND window_ = nullptr;
    HICON icon_ = nullptr;
    HICON smallIcon_ = nullptr;
    FontCache fonts_;
    GdiCanvas canvas_{fonts_};
    PictureCache pictures_;
    std::optional<Palette> highContrast_; // the user's, while high contrast is on
    // Made once the window is there, at its DPI.
    std::unique_ptr<WindowCore> core_;
    std::unique_ptr<WindowAccessibility> accessibility_;
    int monitorDpi_ = USER_DEFAULT_SCREEN_DPI; // the frame's; the renderer's may be less
    bool dirty_ = true;                        // the off-screen bitmap must be painted again
    bool ending_ = false;
};

} // namespace platform::windows
