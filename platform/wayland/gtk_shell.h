// GNOME Shell's gtk_shell1, where the compositor offers it: a box is made modal to the window that
// xdg-shell names as its parent (gtk_surface1.set_modal), which the shell takes for a modal
// dialog and places over that window. Elsewhere the xdg-shell parent alone says it.
#pragma once

#include "platform/wayland/wayland_connection.h"

#include <memory>

struct wl_surface;
struct gtk_surface1;

namespace platform::wayland_backend {

class ModalDialog {
  public:
    // Null where the compositor offers no gtk_shell1.
    static std::unique_ptr<ModalDialog> make(WaylandConnection& connection, wl_surface* surface);
    explicit ModalDialog(gtk_surface1* surface) : surface_(surface) {}
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;
    ~ModalDialog();

  private:
    gtk_surface1* surface_;
};

} // namespace platform::wayland_backend
