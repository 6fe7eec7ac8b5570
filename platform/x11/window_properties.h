// What a window of the program tells the window manager: its title (also in UTF-8), class,
// fixed size, input and close protocol, machine and process, type, frame (Motif hints), owner
// and icon.
#pragma once

#include "platform/drawing/picture_cache.h"
#include "platform/form.h"
#include "platform/runtime/text.h"
#include "platform/x11/x11_connection.h"

namespace platform::x11_backend {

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

// The window's place and its one size (the least and the most it may be); the frame keeps the
// client's centre where it would be without it.
void setFixedSizeHints(Display* display, Window window, int x, int y, int width, int height);

void setWindowProperties(const X11Connection& connection, PictureCache& images, Window window,
                         const WindowProperties& properties);

} // namespace platform::x11_backend
