// What a window of the program tells the window manager: its title (also in UTF-8), class,
// fixed size, input and close protocol, machine and process, type, frame (Motif hints), owner
// and icon.
#pragma once

#include "platform/drawing/picture_cache.h"
#include "platform/form.h"
#include "platform/linux/x11_connection.h"
#include "platform/runtime/text.h"

namespace platform::linux_backend {

struct WindowProperties {
    TextView title;
    ImageId icon = ImageId{};
    Window owner = 0; // 0: a window of its own
    bool dialog = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

void setWindowProperties(const X11Connection& connection, PictureCache& images, Window window,
                         const WindowProperties& properties);

} // namespace platform::linux_backend
