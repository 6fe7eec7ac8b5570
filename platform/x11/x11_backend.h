// The X11 back end: Xlib and Xft, no toolkit (what it does and lacks: platform/runtime/backend.h).
//
// Who owns what: this object owns the connection (x11_connection.h), the drawing layer
// (drawing.h: fonts, pictures, the pointer, the windows' off-screen surfaces), the run loop
// (run_loop.h) with its two sources, the X connection (x11_events.h) and the screen readers' buses
// (atspi_events.h), and the main window while it is open (main_window.h: its events, its focus
// and activation). A message box (message_box_window.h) lives while messageBox() runs, which
// enters the same loop again until the box is answered; events for the main window meanwhile go
// to it, which ignores its input until the box closes. Both windows are a FormWindow
// (form_window.h), the X side of the window core (platform/window/window_core.h).
//
// Contract: connect() before installing it; without a display the program reports it on
// standard error (noDisplayMessage) and ends before loading any window, and a message box is
// written to standard error instead.
#pragma once

#include "platform/linux/linux_services.h"
#include "platform/linux/run_loop.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

union _XEvent; // Xlib's XEvent

namespace platform::linux_backend {
class AtspiBridge;
class AtspiEventSource;
} // namespace platform::linux_backend

namespace platform::x11_backend {

struct X11Connection;
class Drawing;
class MainWindow;
class X11AtspiDisplay;
class X11EventSource;
class XSettingsWatch;

class X11Backend : public linux_backend::LinuxServices {
  public:
    X11Backend();
    ~X11Backend() override;
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    // Opens the display named by DISPLAY; false when there is none.
    bool connect();
    // One line that says why there is no display.
    std::string noDisplayMessage() const;

    void beep() override;
    void messageBox(const Text& text, std::int32_t style, const Text& title) override;
    void setPointer(std::int16_t code) override;

    void loadForm(const FormDescription& form) override;
    bool formLoaded() const override;
    void showForm() override;
    void repaintForm() override;
    void setCaption(TextView control, const Text& caption) override;
    bool anyWindowOpen() const override;
    void runEventLoop() override;

    [[noreturn]] void terminate(ExitStatus status) override;
    void reportUnhandledError(const ErrorInfo& error) override;

  private:
    // The pointer last set, on the main window; waiting, before the program waits for events.
    void applyPointer(bool waiting = false);
    void closeDisplay();
    // The desktop's DPI and colours as its settings say now; the main window follows them.
    void followDesktop();
    // An event for no window of the program's: the settings' owner's, the root window's.
    void handleOther(const _XEvent& event);
    // The loop until `finished`, or until `until` passes; a wait that fails ends the program.
    bool runLoop(const std::function<bool()>& finished,
                 std::optional<linux_backend::LoopClock::time_point> until = std::nullopt);

    std::unique_ptr<X11Connection> x_;
    std::unique_ptr<Drawing> drawing_;
    // What screen readers are told; asleep until the first paint (atspi_bridge.h).
    std::unique_ptr<X11AtspiDisplay> atspiDisplay_; // goes after the bridge that asks it
    std::unique_ptr<linux_backend::AtspiBridge> accessibility_;
    std::unique_ptr<XSettingsWatch> settings_;
    linux_backend::RunLoop loop_;
    std::unique_ptr<X11EventSource> events_;
    std::unique_ptr<linux_backend::AtspiEventSource> accessibilityEvents_;
    std::unique_ptr<MainWindow> main_;
    bool mainLoaded_ = false;
};

} // namespace platform::x11_backend
