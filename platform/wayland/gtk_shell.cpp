#include "platform/wayland/gtk_shell.h"

#include "gtk-shell-client-protocol.h"

#include <wayland-client.h>

namespace platform::wayland_backend {

namespace {

void onConfigure(void*, gtk_surface1*, wl_array*) {}
void onConfigureEdges(void*, gtk_surface1*, wl_array*) {}
const gtk_surface1_listener surfaceListener{onConfigure, onConfigureEdges};

} // namespace

std::unique_ptr<ModalDialog> ModalDialog::make(WaylandConnection& connection, wl_surface* surface) {
    if (connection.gtkShell == nullptr) {
        return nullptr;
    }
    gtk_surface1* dialog = gtk_shell1_get_gtk_surface(connection.gtkShell, surface);
    gtk_surface1_add_listener(dialog, &surfaceListener, nullptr);
    gtk_surface1_set_modal(dialog);
    return std::make_unique<ModalDialog>(dialog);
}

ModalDialog::~ModalDialog() {
    // Before version 4 the shell keeps the object until the program ends.
    if (gtk_surface1_get_version(surface_) >= GTK_SURFACE1_RELEASE_SINCE_VERSION) {
        gtk_surface1_release(surface_);
    } else {
        gtk_surface1_destroy(surface_);
    }
}

} // namespace platform::wayland_backend
