#include "platform/x11/window_fitting.h"

#include "platform/drawing/window_fit.h"
#include "platform/x11/window_properties.h"
#include "platform/x11/work_area.h"

#include <algorithm>

namespace platform::x11_backend {

namespace {

WindowLook lookOf(const FormRenderer& renderer) {
    return WindowLook{renderer.dpi(), renderer.colours().palette()};
}

// The look the desktop asks for, with the palette as the renderer paints it.
WindowLook readableLook(int dpi, const std::optional<Palette>& highContrast) {
    return WindowLook{dpi, highContrast ? std::optional(readable(*highContrast)) : std::nullopt};
}

// Asks for the window's new place and size: its frame's top-left corner at outer's where the
// window manager frames it and can be asked so; else the client area centred where the frame's
// centre goes (the hints' CenterGravity, as the window manager frames the window when it maps it).
void moveAndResize(const X11Connection& connection, FormWindow& window, const PixelRect& outer,
                   const FrameExtents& frame, bool framed) {
    Display* display = connection.display;
    const Window id = window.id();
    const int width = window.width();
    const int height = window.height();
    const PixelRect client{outer.x + (outer.width - width) / 2,
                           outer.y + (outer.height - height) / 2, width, height};
    setFixedSizeHints(display, id, client.x, client.y, width, height);
    const Atom moveResize = XInternAtom(display, "_NET_MOVERESIZE_WINDOW", False);
    if (framed && windowManagerSupports(connection, moveResize)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = id;
        event.xclient.message_type = moveResize;
        event.xclient.format = 32;
        // The frame's top-left corner (NorthWestGravity), all four given, by the application.
        event.xclient.data.l[0] = NorthWestGravity | (0xfL << 8) | (1L << 12);
        event.xclient.data.l[1] = outer.x;
        event.xclient.data.l[2] = outer.y;
        event.xclient.data.l[3] = width;
        event.xclient.data.l[4] = height;
        XSendEvent(display, connection.root, False,
                   SubstructureNotifyMask | SubstructureRedirectMask, &event);
    } else if (framed) {
        XMoveResizeWindow(display, id, outer.x + frame.left, outer.y + frame.top,
                          static_cast<unsigned>(width), static_cast<unsigned>(height));
    } else {
        XMoveResizeWindow(display, id, client.x, client.y, static_cast<unsigned>(width),
                          static_cast<unsigned>(height));
    }
    XFlush(display);
}

} // namespace

FirstPlace firstPlace(const X11Connection& connection, const FormDescription& form) {
    const PixelRect workArea = workAreaFor(connection, {});
    FirstPlace place;
    place.look.dpi = fittingDpi(form.clientWidth, form.clientHeight, connection.dpi, {}, workArea);
    place.look.highContrast = connection.highContrast;
    const PixelRect client = centredIn(workArea, twipsToPixels(form.clientWidth, place.look.dpi),
                                       twipsToPixels(form.clientHeight, place.look.dpi));
    place.x = client.x;
    place.y = client.y;
    return place;
}

bool fitToWorkArea(FormWindow& window, const X11Connection& connection, Drawing& drawing,
                   bool framed) {
    const FrameExtents frame = frameExtents(connection, window.id()).value_or(FrameExtents{});
    const PixelRect client =
        clientRectOnScreen(connection, window.id(), window.width(), window.height());
    const PixelRect outer{client.x - frame.left, client.y - frame.top,
                          client.width + frame.left + frame.right,
                          client.height + frame.top + frame.bottom};
    const PixelRect workArea = workAreaFor(connection, outer);
    const FormDescription& form = window.form();
    const WindowLook look = readableLook(
        fittingDpi(form.clientWidth, form.clientHeight, connection.dpi, frame, workArea),
        connection.highContrast);

    const bool relaid = look != lookOf(window.renderer());
    if (relaid && !window.relayout(connection, drawing, look.dpi, look.highContrast)) {
        return false;
    }
    // The new frame around the old one's centre, then inside the work area.
    const PixelRect newSize = outerSize(window.width(), window.height(), frame);
    const PixelRect placed = keptInside(PixelRect{outer.x + (outer.width - newSize.width) / 2,
                                                  outer.y + (outer.height - newSize.height) / 2,
                                                  newSize.width, newSize.height},
                                        workArea);
    if (relaid || placed.x != outer.x || placed.y != outer.y) {
        moveAndResize(connection, window, placed, frame, framed);
    }
    return relaid;
}

bool changesTheFit(const XPropertyEvent& event, const X11Connection& connection, Window window) {
    Display* display = connection.display;
    if (event.window == window) {
        return event.atom == XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    }
    return event.window == connection.root &&
           (event.atom == XInternAtom(display, "_NET_WORKAREA", False) ||
            event.atom == XInternAtom(display, "_NET_CURRENT_DESKTOP", False));
}

} // namespace platform::x11_backend
