// The Wayland back end: libwayland-client and xdg-shell, no toolkit (what it does and lacks:
// platform/runtime/backend.h).
//
// Who owns what: this object owns the connection (wayland_connection.h), the seat's input and
// the pointer's picture (seat.h), the shell that makes toplevels (toplevel.h), the one run loop
// (run_loop.h) with the compositor's connection (wayland_events.h) and the screen-reader
// bridge's buses in it, and the main window while it is open (main_window.h). A message box
// (message_box_window.h) lives while messageBox() runs, the same loop entered again until it is
// answered; the main window meanwhile ignores its input. Both windows are a FormSurface
// (form_surface.h), the Wayland side of the window core (platform/window/window_core.h), drawn
// at 96 DPI times the output's scale.
//
// Contract: connect() before installing it; when it returns false another back end is tried.
#pragma once

#include "platform/drawing/picture_cache.h"
#include "platform/linux/linux_services.h"
#include "platform/linux/run_loop.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::linux_backend {
class AtspiBridge;
class AtspiEventSource;
class DesktopPortal;
} // namespace platform::linux_backend

namespace platform::wayland_backend {

struct WaylandConnection;
class Seat;
class Shell;
class WaylandEventSource;
class MainWindow;
class FreeTypeFonts;

class WaylandBackend : public linux_backend::LinuxServices {
  public:
    WaylandBackend();
    ~WaylandBackend() override;
    WaylandBackend(const WaylandBackend&) = delete;
    WaylandBackend& operator=(const WaylandBackend&) = delete;

    // Connects to the compositor WAYLAND_DISPLAY names; false when none answers.
    bool connect();
    // One line that says why there is no compositor.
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
    // The main window goes once the user has closed it.
    void letGoOfClosedWindow();
    // The compositor's connection is gone, or it cannot hold the program's windows: one line
    // on standard error, status 1.
    [[noreturn]] void loseCompositor();
    void disconnect();
    // Runs the loop until `finished` or `until`; a lost connection ends the program.
    bool runLoop(const std::function<bool()>& finished,
                 std::optional<linux_backend::LoopClock::time_point> until = std::nullopt);
    // The fonts every canvas draws with, opened at the first window.
    FreeTypeFonts& fonts();
    // The desktop's settings from the portal, into the connection and the window.
    void takeDesktopPreferences();

    std::unique_ptr<WaylandConnection> wayland_;
    std::unique_ptr<Seat> seat_;
    std::unique_ptr<Shell> shell_;
    linux_backend::RunLoop loop_;
    std::unique_ptr<WaylandEventSource> events_;
    // What screen readers are told; asleep until the first paint (atspi_bridge.h).
    std::unique_ptr<linux_backend::AtspiBridge> accessibility_;
    std::unique_ptr<linux_backend::AtspiEventSource> accessibilityEvents_;
    // The desktop's settings (desktop_portal.h), asked for at the connection.
    std::unique_ptr<linux_backend::DesktopPortal> portal_;
    PictureCache pictures_;
    std::unique_ptr<FreeTypeFonts> fonts_;
    std::unique_ptr<MainWindow> main_;
    bool mainLoaded_ = false;
};

} // namespace platform::wayland_backend
