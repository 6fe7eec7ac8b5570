// The program's main window on Wayland: a FormSurface (form_surface.h) and what it decides
// there: its handlers run from the loop, never inside the compositor's events, and whether it
// was asked to close.
#pragma once

#include "platform/form.h"
#include "platform/wayland/form_surface.h"
#include "platform/wayland/wayland_events.h"

#include <memory>

namespace platform::wayland_backend {

class MainWindow : private WindowCore::Owner {
  public:
    // Made and painted, not yet shown; raises run-time error 7 when it cannot be made.
    MainWindow(WaylandConnection& connection, Seat& seat, PictureCache& pictures,
               FreeTypeFonts& fonts, linux_backend::AtspiBridge& accessibility,
               WaylandEventSource& events, const FormDescription& form, int dpi, int scale);

    FormSurface& surface() { return *surface_; }
    bool shown() const { return surface_->shown(); }
    bool closed() const { return closed_; }

    void show(Shell& shell) { surface_->show(shell); }
    void repaint() { surface_->redraw(); }
    bool setCaption(TextView control, const Text& caption);

    // A box of the program holds the input until it closes.
    void boxOpened() { surface_->core().hold(); }
    void boxClosed(bool boxWasActive) { surface_->core().release(boxWasActive); }
    // After a box: the window that is the active one again runs its activation; otherwise its
    // next activation does.
    void activateIfActive();

  private:
    void onClicked() override;
    void onCloseAsked() override { closed_ = true; }
    void onActivated() override;
    // `work` for the loop, dropped if the window has gone by then.
    void later(std::function<void()> work);

    WaylandEventSource& events_;
    std::unique_ptr<FormSurface> surface_;
    bool closed_ = false;
    // Work queued for the loop runs only while the window is there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform::wayland_backend
