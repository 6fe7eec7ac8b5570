#include "platform/x11/x11_connection.h"

#include "platform/linux/linux_system.h"
#include "platform/runtime/runtime.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include <X11/Xatom.h>
#include <X11/Xresource.h>

namespace platform::x11_backend {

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

XErrorTrap* activeTrap = nullptr;

// The number of the display's own record of the root window's events (XAddToExtensionList),
// apart from the extensions' numbers, which Xlib counts up from 1.
constexpr int rootEventsRecord = 0x50524f4f;

// Waits until the server has handled every request made so far, and their errors have been seen;
// without a round trip when it has already answered the last of them.
void waitForServer(Display* display) {
    if (LastKnownRequestProcessed(display) != NextRequest(display) - 1) {
        XSync(display, False);
    }
}

} // namespace

void listenOnRoot(Display* display, Window root, long mask) {
    XEDataObject object{};
    object.display = display;
    XExtData** records = XEHeadOfExtensionList(object);
    XExtData* record = XFindOnExtensionList(records, rootEventsRecord);
    if (record == nullptr) {
        // Freed by XCloseDisplay, with its private data.
        record = static_cast<XExtData*>(std::calloc(1, sizeof(XExtData)));
        long* events = static_cast<long*>(std::calloc(1, sizeof(long)));
        if (record == nullptr || events == nullptr) {
            std::free(record);
            std::free(events);
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, root, &attributes)) {
                XSelectInput(display, root, attributes.your_event_mask | mask);
            }
            return;
        }
        record->number = rootEventsRecord;
        record->private_data = reinterpret_cast<XPointer>(events);
        XAddToExtensionList(records, record);
    }
    long& events = *reinterpret_cast<long*>(record->private_data);
    if ((events | mask) != events) {
        events |= mask;
        XSelectInput(display, root, events);
    }
}

XErrorTrap::XErrorTrap(Display* display)
    : display_(display), previousHandler_(nullptr), outer_(activeTrap) {
    waitForServer(display_); // the errors of earlier requests are not this trap's
    previousHandler_ = XSetErrorHandler(onError);
    activeTrap = this;
}

XErrorTrap::~XErrorTrap() {
    waitForServer(display_);
    activeTrap = outer_;
    XSetErrorHandler(previousHandler_);
}

bool XErrorTrap::failed() {
    waitForServer(display_);
    return errors_ > 0;
}

int XErrorTrap::onError(Display* display, XErrorEvent* error) {
    if (activeTrap != nullptr && activeTrap->display_ == display) {
        ++activeTrap->errors_;
    }
    return onXError(display, error);
}

void X11Atoms::intern(Display* display, int screen) {
    struct Named {
        const char* name;
        Atom X11Atoms::*atom;
    };
    static constexpr Named names[] = {
        {"WM_PROTOCOLS", &X11Atoms::wmProtocols},
        {"WM_DELETE_WINDOW", &X11Atoms::wmDeleteWindow},
        {"UTF8_STRING", &X11Atoms::utf8String},
        {"_NET_WM_NAME", &X11Atoms::netWmName},
        {"_NET_WM_ICON_NAME", &X11Atoms::netWmIconName},
        {"_NET_WM_ICON", &X11Atoms::netWmIcon},
        {"_NET_WM_PID", &X11Atoms::netWmPid},
        {"_NET_WM_WINDOW_TYPE", &X11Atoms::netWmWindowType},
        {"_NET_WM_WINDOW_TYPE_NORMAL", &X11Atoms::netWmWindowTypeNormal},
        {"_NET_WM_WINDOW_TYPE_DIALOG", &X11Atoms::netWmWindowTypeDialog},
        {"_NET_WM_STATE", &X11Atoms::netWmState},
        {"_NET_WM_STATE_MODAL", &X11Atoms::netWmStateModal},
        {"_NET_ACTIVE_WINDOW", &X11Atoms::netActiveWindow},
        {"_NET_SUPPORTING_WM_CHECK", &X11Atoms::netSupportingWmCheck},
        {"_MOTIF_WM_HINTS", &X11Atoms::motifWmHints},
    };
    // The atoms the other parts of the back end ask Xlib for by name: interned here with the
    // rest, they are in Xlib's cache when asked for, and cost no round trip of their own.
    const std::string settingsSelection = "_XSETTINGS_S" + std::to_string(screen);
    const char* cached[] = {
        settingsSelection.c_str(),
        "_XSETTINGS_SETTINGS",
        "MANAGER",
        "_NET_WORKAREA",
        "_NET_CURRENT_DESKTOP",
        "_NET_FRAME_EXTENTS",
        "_NET_REQUEST_FRAME_EXTENTS",
        "_NET_MOVERESIZE_WINDOW",
        "AT_SPI_BUS",
    };
    constexpr int named = static_cast<int>(std::size(names));
    constexpr int count = named + static_cast<int>(std::size(cached));
    char* list[count];
    for (int i = 0; i < named; ++i) {
        list[i] = const_cast<char*>(names[i].name);
    }
    for (int i = named; i < count; ++i) {
        list[i] = const_cast<char*>(cached[i - named]);
    }
    Atom atoms[count] = {};
    // One round trip for all of them.
    XInternAtoms(display, list, count, False, atoms);
    for (int i = 0; i < named; ++i) {
        this->*names[i].atom = atoms[i];
    }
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
    atoms.intern(display, screen);
    dpi = readDpi();
    return true;
}

void X11Connection::close() {
    if (display != nullptr) {
        XCloseDisplay(display);
        display = nullptr;
    }
}

int X11Connection::readDpi(std::optional<int> desktopDpi) const {
    std::optional<std::string_view> override;
    if (const char* value = std::getenv("PRAVELON_DPI"); value != nullptr && *value != 0) {
        override = value;
    }
    std::optional<std::string> xftDpi;
    if (desktopDpi) {
        xftDpi = std::to_string(*desktopDpi);
    } else if (const char* resources = XResourceManagerString(display); resources != nullptr) {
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

} // namespace platform::x11_backend
