#include "platform/x11/work_area.h"

#include "platform/x11/window_manager_hints.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

namespace platform::linux_backend {

namespace {

// The 32-bit items of a window's property of that type (longs, as Xlib hands them over).
std::vector<long> items(Display* display, Window window, const char* name, Atom wanted) {
    // Xlib keeps the atoms it has interned: only the first asking costs a round trip.
    const Atom property = XInternAtom(display, name, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> result;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, wanted, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (type == wanted && format == 32) {
            const long* items = reinterpret_cast<const long*>(data);
            result.assign(items, items + count);
        }
        XFree(data);
    }
    return result;
}

std::vector<long> cardinals(Display* display, Window window, const char* name) {
    return items(display, window, name, XA_CARDINAL);
}

std::vector<PixelRect> randrMonitors(Display* display, Window root) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    std::vector<PixelRect> result;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor) || (major == 1 && minor < 5)) {
        return result;
    }
    int count = 0;
    XRRMonitorInfo* found = XRRGetMonitors(display, root, True, &count);
    if (found == nullptr) {
        return result;
    }
    for (int i = 0; i < count; ++i) {
        const PixelRect rect{found[i].x, found[i].y, found[i].width, found[i].height};
        if (found[i].primary) {
            result.insert(result.begin(), rect);
        } else {
            result.push_back(rect);
        }
    }
    XRRFreeMonitors(found);
    return result;
}

std::vector<PixelRect> xineramaMonitors(Display* display) {
    std::vector<PixelRect> result;
    int eventBase = 0;
    int errorBase = 0;
    if (!XineramaQueryExtension(display, &eventBase, &errorBase) || !XineramaIsActive(display)) {
        return result;
    }
    int count = 0;
    XineramaScreenInfo* screens = XineramaQueryScreens(display, &count);
    if (screens == nullptr) {
        return result;
    }
    for (int i = 0; i < count; ++i) {
        result.push_back(
            PixelRect{screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
    }
    XFree(screens);
    return result;
}

long area(const PixelRect& rect) {
    return rect.empty() ? 0 : static_cast<long>(rect.width) * rect.height;
}

} // namespace

std::vector<PixelRect> monitors(const X11Connection& connection) {
    const PixelRect screen{0, 0, connection.screenWidth(), connection.screenHeight()};
    std::vector<PixelRect> found =
        cutToScreen(randrMonitors(connection.display, connection.root), screen);
    if (found.empty()) {
        found = cutToScreen(xineramaMonitors(connection.display), screen);
    }
    if (found.empty()) {
        found.push_back(screen);
    }
    return found;
}

PixelRect workAreaFor(const X11Connection& connection, const PixelRect& window) {
    const std::vector<PixelRect> all = monitors(connection);
    PixelRect monitor = all.front();
    long largest = 0;
    for (const PixelRect& candidate : all) {
        const long shared = area(intersect(candidate, window));
        if (shared > largest) {
            largest = shared;
            monitor = candidate;
        }
    }
    // One rectangle a desktop, over all the monitors; the current desktop's.
    const std::optional<PixelRect> announced =
        currentWorkArea(cardinals(connection.display, connection.root, "_NET_WORKAREA"),
                        cardinals(connection.display, connection.root, "_NET_CURRENT_DESKTOP"));
    if (!announced) {
        return monitor;
    }
    const PixelRect cut = intersect(monitor, *announced);
    return cut.empty() ? monitor : cut;
}

std::optional<FrameExtents> frameExtents(const X11Connection& connection, Window window) {
    return frameExtentsFrom(cardinals(connection.display, window, "_NET_FRAME_EXTENTS"));
}

bool windowManagerSupports(const X11Connection& connection, Atom hint) {
    for (const long atom : items(connection.display, connection.root, "_NET_SUPPORTED", XA_ATOM)) {
        if (static_cast<Atom>(atom) == hint) {
            return true;
        }
    }
    return false;
}

void requestFrameExtents(const X11Connection& connection, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type =
        XInternAtom(connection.display, "_NET_REQUEST_FRAME_EXTENTS", False);
    event.xclient.format = 32;
    XSendEvent(connection.display, connection.root, False,
               SubstructureNotifyMask | SubstructureRedirectMask, &event);
}

PixelRect clientRectOnScreen(const X11Connection& connection, Window window, int width,
                             int height) {
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(connection.display, window, connection.root, 0, 0, &x, &y, &child);
    return PixelRect{x, y, width, height};
}

} // namespace platform::linux_backend
