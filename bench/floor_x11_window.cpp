// The floor of the X start-up: a window that shows a picture of the program's window (a binary
// PPM file, as `convert` writes it) and nothing else, through Xlib alone. What no program that
// draws its window can beat.
//
//   floor_x11_window PICTURE.ppm
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "ppm_picture.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PICTURE.ppm\n", argv[0]);
        return 2;
    }
    const std::optional<PpmPicture> picture = readPpmPicture(argv[1], "floor_x11_window");
    if (!picture) {
        return 1;
    }
    const int width = picture->width;
    const int height = picture->height;
    const std::vector<unsigned char>& rgb = picture->rgb;
    const std::size_t pixels = rgb.size() / 3;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "floor_x11_window: no display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    // 32-bit pixels, 0x00RRGGBB: the TrueColor visual of a 24-bit screen.
    auto* data = static_cast<unsigned*>(std::malloc(pixels * 4));
    for (std::size_t i = 0; i < pixels; ++i) {
        data[i] = static_cast<unsigned>(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
    }
    XImage* image = XCreateImage(display, DefaultVisual(display, screen),
                                 static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0,
                                 reinterpret_cast<char*>(data), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 32, 0);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                            static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0);
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    const GC gc = DefaultGC(display, screen);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose && event.xexpose.count == 0) {
            XPutImage(display, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
            XFlush(display);
        }
    }
}
