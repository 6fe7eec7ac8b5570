// The connection to the X server: the error handlers, the atoms the back end names, and what it
// reads from the server (the DPI, whether a window manager runs).
#pragma once

#include "platform/drawing/palette.h"

#include <optional>

#include <X11/Xlib.h>

namespace platform::x11_backend {

struct X11Atoms {
    Atom wmProtocols = 0;
    Atom wmDeleteWindow = 0;
    Atom utf8String = 0;
    Atom netWmName = 0;
    Atom netWmIconName = 0;
    Atom netWmIcon = 0;
    Atom netWmPid = 0;
    Atom netWmWindowType = 0;
    Atom netWmWindowTypeNormal = 0;
    Atom netWmWindowTypeDialog = 0;
    Atom netWmState = 0;
    Atom netWmStateModal = 0;
    Atom netActiveWindow = 0;
    Atom netSupportingWmCheck = 0;
    Atom motifWmHints = 0;

    // These and the other atoms the back end names, in one round trip.
    void intern(Display* display, int screen);
};

// X errors are reported on standard error only when PRAVELON_X_DEBUG is set; a lost
// connection ends the program with the error status.
void installXErrorHandlers();

// While it lives, the X errors of the display's requests are counted here rather than only
// reported; it waits for the server at both ends, so that it sees the errors of the requests
// made while it lives and only those. One at a time; an inner trap hides the outer one.
class XErrorTrap {
  public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Whether any request made since the trap was set has failed (waits for the server).
    bool failed();

  private:
    static int onError(Display* display, XErrorEvent* error);

    Display* display_;
    int (*previousHandler_)(Display*, XErrorEvent*);
    XErrorTrap* outer_;
    int errors_ = 0;
};

// Adds `mask` to the events this client asks of the root window. What it asks is kept with the
// display (its own record, gone with it), so that adding to it needs no round trip: every part
// of the back end that listens on the root window asks through here.
void listenOnRoot(Display* display, Window root, long mask);

struct X11Connection {
    Display* display = nullptr;
    int screen = 0;
    Window root = 0;
    // What the desktop asks windows to be drawn at: its DPI and, where it asks for high
    // contrast, the colours (window_fitting.h); followed while the program runs.
    int dpi = 96;
    std::optional<Palette> highContrast;
    X11Atoms atoms;

    // The display named by DISPLAY; false when there is none.
    bool open();
    void close();

    int screenWidth() const { return DisplayWidth(display, screen); }
    int screenHeight() const { return DisplayHeight(display, screen); }
    // Whether an EWMH window manager runs (it then gives the focus and draws the frame).
    bool windowManagerRunning() const;

    // The DPI to draw at: PRAVELON_DPI where it is set, else the desktop's setting (XSETTINGS'
    // Xft/DPI) where there is one, else the Xft.dpi resource, else the screen's own.
    int readDpi(std::optional<int> desktopDpi = std::nullopt) const;
};

} // namespace platform::x11_backend
