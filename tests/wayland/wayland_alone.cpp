// The program on the Wayland back end alone, with nothing of the X back end linked: what
// wayland_links_no_xlib.cmake reads the dynamic section of. Run, it ends with 0 where a
// compositor answers and with 1 otherwise.
#include "platform/wayland/wayland_backend.h"

int main() {
    platform::wayland_backend::WaylandBackend backend;
    return backend.connect() ? 0 : 1;
}
