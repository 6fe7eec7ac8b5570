#include "platform/linux/form_window.h"

#include "platform/linux/window_properties.h"
#include "platform/runtime/runtime_error.h"

#include <algorithm>

namespace platform::linux_backend {

namespace {

constexpr long WindowEvents = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                              ButtonReleaseMask | Button1MotionMask | StructureNotifyMask |
                              FocusChangeMask;

} // namespace

FormWindow::~FormWindow() {
    canvas.reset();
    if (gc != nullptr) {
        XFreeGC(display, gc);
    }
    if (buffer != 0) {
        XFreePixmap(display, buffer);
    }
    if (id != 0) {
        XDestroyWindow(display, id);
    }
}

void FormWindow::present(int x, int y, int w, int h) const {
    XCopyArea(display, buffer, id, gc, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), x,
              y);
}

void FormWindow::redraw() {
    if (state != painted) {
        renderer->paint(*canvas, state);
        painted = state;
    }
    present(0, 0, width, height);
}

void FormWindow::releaseHolds() {
    mouseHeld = false;
    keyHeld = false;
    state.buttonPressed = false;
}

std::unique_ptr<FormWindow> createFormWindow(const X11Connection& connection, XftFontCache& fonts,
                                             PictureCache& images, const FormDescription& form,
                                             const FormWindowPlacement& placement) {
    Display* display = connection.display;
    const int screen = connection.screen;
    auto window = std::make_unique<FormWindow>();
    window->display = display;
    window->form = &form;
    window->renderer = std::make_unique<FormRenderer>(
        form, connection.dpi,
        [&images](ImageId id, int width, int height) { return images.get(id, width, height); });
    window->width = std::max(1, window->renderer->clientWidth());
    window->height = std::max(1, window->renderer->clientHeight());
    window->button = window->renderer->find(form.clickControl);

    const int depth = DefaultDepth(display, screen);
    XSetWindowAttributes attributes{};
    const Rgb background = form.background;
    const XRenderColor value{static_cast<unsigned short>(background.red * 257),
                             static_cast<unsigned short>(background.green * 257),
                             static_cast<unsigned short>(background.blue * 257), 0xffff};
    // On a true-colour screen the pixel is reckoned here, without asking the server.
    XftColor colour{};
    XftColorAllocValue(display, DefaultVisual(display, screen), DefaultColormap(display, screen),
                       &value, &colour);
    attributes.background_pixel = colour.pixel;
    attributes.border_pixel = BlackPixel(display, screen);
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = WindowEvents;
    {
        // A window, pixmap or GC the server could not make fails the load, as a window the
        // system cannot create does on Windows.
        XErrorTrap trap(display);
        window->id = XCreateWindow(
            display, connection.root, placement.x, placement.y,
            static_cast<unsigned>(window->width), static_cast<unsigned>(window->height), 0, depth,
            InputOutput, DefaultVisual(display, screen),
            CWBackPixel | CWBorderPixel | CWBitGravity | CWEventMask, &attributes);
        if (window->id != 0) {
            window->buffer =
                XCreatePixmap(display, window->id, static_cast<unsigned>(window->width),
                              static_cast<unsigned>(window->height), static_cast<unsigned>(depth));
            XGCValues values{};
            values.graphics_exposures = False;
            window->gc = XCreateGC(display, window->id, GCGraphicsExposures, &values);
        }
        if (window->id == 0 || window->buffer == 0 || window->gc == nullptr || trap.failed()) {
            window.reset(); // what was made goes, its errors still trapped
            raiseError(error_number::OutOfMemory);
        }
    }
    window->canvas = std::make_unique<XftCanvas>(display, screen, window->buffer, fonts);

    setWindowProperties(connection, images, window->id,
                        WindowProperties{placement.title, form.icon, placement.owner,
                                         placement.dialog, placement.x, placement.y, window->width,
                                         window->height});
    window->renderer->paint(*window->canvas, window->state);
    window->painted = window->state;
    return window;
}

} // namespace platform::linux_backend
