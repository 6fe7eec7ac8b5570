#include "platform/linux/linux_system.h"
#include "platform/runtime.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <poll.h>

#include "platform/linux/x11_connection.h"

#include <X11/Xatom.h>
#include <X11/Xresource.h>

namespace platform::linux_backend {

namespace {

int onXError(Display* display, XErrorEvent* error) {
    // Requests on a window that has just gone, or focus asked for a window not yet viewable,
    // are expected; nothing of the program depends on them.
    if (std::getenv("PRAVELON_X_DEBUG") != nullptr) {
        char description[256] = {};
        XGetErrorText(display, error->error_code, description, sizeof description);
        std::fprintf(stderr, "pravelon: X error %s (request %d)\n", description,
                     static_cast<int>(error->request_code));
    }
    return 0;
}

int onXIOError(Display*) {
    std::fputs("pravelon: connessione al display X perduta\n", stderr);
    std::_Exit(static_cast<int>(ExitStatus::EndedByError));
}

} // namespace

void X11Atoms::intern(Display* display) {
    auto intern = [display](const char* name) { return XInternAtom(display, name, False); };
    wmProtocols = intern("WM_PROTOCOLS");
    wmDeleteWindow = intern("WM_DELETE_WINDOW");
    utf8String = intern("UTF8_STRING");
    netWmName = intern("_NET_WM_NAME");
    netWmIconName = intern("_NET_WM_ICON_NAME");
    netWmIcon = intern("_NET_WM_ICON");
    netWmPid = intern("_NET_WM_PID");
    netWmWindowType = intern("_NET_WM_WINDOW_TYPE");
    netWmWindowTypeNormal = intern("_NET_WM_WINDOW_TYPE_NORMAL");
    netWmWindowTypeDialog = intern("_NET_WM_WINDOW_TYPE_DIALOG");
    netWmState = intern("_NET_WM_STATE");
    netWmStateModal = intern("_NET_WM_STATE_MODAL");
    netActiveWindow = intern("_NET_ACTIVE_WINDOW");
    netSupportingWmCheck = intern("_NET_SUPPORTING_WM_CHECK");
    motifWmHints = intern("_MOTIF_WM_HINTS");
}

void installXErrorHandlers() {
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
}

bool X11Connection::open() {
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    screen = DefaultScreen(display);
    root = RootWindow(display, screen);
    atoms.intern(display);
    dpi = readDpi();
    return true;
}

void X11Connection::close() {
    if (display != nullptr) {
        XCloseDisplay(display);
        display = nullptr;
    }
}

int X11Connection::readDpi() const {
    std::optional<std::string_view> override;
    if (const char* value = std::getenv("PRAVELON_DPI"); value != nullptr && *value != 0) {
        override = value;
    }
    std::optional<std::string> xftDpi;
    if (const char* resources = XResourceManagerString(display); resources != nullptr) {
        XrmInitialize();
        if (XrmDatabase database = XrmGetStringDatabase(resources); database != nullptr) {
            char* type = nullptr;
            XrmValue value{};
            if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) == True &&
                value.addr != nullptr) {
                xftDpi = std::string(value.addr);
            }
            XrmDestroyDatabase(database);
        }
    }
    return linux_system::chooseDpi(override,
                                   xftDpi ? std::optional<std::string_view>(*xftDpi) : std::nullopt,
                                   screenWidth(), DisplayWidthMM(display, screen));
}

bool X11Connection::windowManagerRunning() const {
    auto supportingWindow = [this](Window window) -> Window {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        Window found = 0;
        if (XGetWindowProperty(display, window, atoms.netSupportingWmCheck, 0, 1, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success &&
            data != nullptr) {
            if (type == XA_WINDOW && format == 32 && count == 1) {
                found = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
            }
            XFree(data);
        }
        return found;
    };
    const Window check = supportingWindow(root);
    return check != 0 && supportingWindow(check) == check;
}

bool X11Connection::waitForEvent(int milliseconds) const {
    if (XPending(display) > 0) {
        return true;
    }
    pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
    return ::poll(&descriptor, 1, milliseconds) > 0 && XPending(display) > 0;
}

} // namespace platform::linux_backend
