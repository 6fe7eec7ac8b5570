// The program's message box on Wayland: a second toplevel, a dialog of the main window, laid
// out by MessageBoxForm and drawn by the same renderer; the back end runs the one loop until it is
// answered.
#pragma once

#include "platform/drawing/message_box_form.h"
#include "platform/wayland/form_surface.h"

#include <cstdint>
#include <memory>

namespace platform::wayland_backend {

class MessageBoxWindow : private WindowCore::Owner {
  public:
    // Made, not yet shown; raises run-time error 7 when it cannot be made. Screen readers are
    // told of it through `accessibility`.
    MessageBoxWindow(WaylandConnection& connection, Seat& seat, PictureCache& pictures,
                     FreeTypeFonts& fonts, linux_backend::AtspiBridge& accessibility,
                     const Text& text, std::int32_t style, const Text& title, int dpi, int scale,
                     Toplevel* owner);

    void show(Shell& shell) { surface_->show(shell); }
    // OK, Enter, Space, Escape, Alt+F4 or closing it.
    bool answered() const { return done_; }
    // Whether the box became the active window while it was up.
    bool wasActive() const { return wasActive_; }

  private:
    // OK and closing are the same answer.
    void onClicked() override { done_ = true; }
    void onCloseAsked() override { done_ = true; }
    void onActivated() override { wasActive_ = true; }

    std::unique_ptr<MessageBoxForm> layout_;
    std::unique_ptr<FormSurface> surface_; // goes before the layout it draws
    bool done_ = false;
    bool wasActive_ = false;
};

} // namespace platform::wayland_backend
