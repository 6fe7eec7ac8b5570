// What the X display tells the AT-SPI bridge (platform/linux/atspi_bridge.h): the accessibility
// bus the root window's AT_SPI_BUS property announces, and where a window is on the screen;
// and the X key events as the bridge offers them to the screen reader's registry.
#pragma once

#include "platform/linux/atspi_bridge.h"

#include <X11/Xlib.h>

#include <string>

namespace platform::x11_backend {

class X11AtspiDisplay final : public linux_backend::AtspiDisplay {
  public:
    X11AtspiDisplay(Display* display, Window root) : display_(display), root_(root) {}

    // The first call starts watching the root window's properties, added to what this client
    // already asked of the root window.
    std::string announcedBusAddress() override;
    bool windowOrigin(linux_backend::AccessibleWindowId window, int& x, int& y) const override;
    // A PropertyNotify that changes the announced bus.
    bool announcesBus(const XPropertyEvent& event) const;

  private:
    Display* display_;
    Window root_;
    Atom busProperty_ = None; // named at the first call
};

// A KeyPress or KeyRelease as the bridge describes it, and back.
linux_backend::AccessibleKey accessibleKey(const XKeyEvent& key);
XEvent keyEvent(Display* display, const linux_backend::AccessibleKey& key);

} // namespace platform::x11_backend
