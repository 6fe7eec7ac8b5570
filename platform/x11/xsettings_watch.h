// The watch on the desktop's XSETTINGS: the owner of the screen's _XSETTINGS_S<screen>
// selection publishes them in its _XSETTINGS_SETTINGS property. The watch reads them at start,
// again when the property changes (PropertyNotify on the owner), when a new owner announces
// itself (a MANAGER client message on the root window) and when the owner goes (its
// DestroyNotify: the desktop then asks for nothing, unless another owner has taken over).
#pragma once

#include "platform/x11/x11_connection.h"
#include "platform/x11/xsettings.h"

namespace platform::x11_backend {

class XSettingsWatch {
  public:
    // Reads the settings of the owner there is, and listens for the changes above.
    explicit XSettingsWatch(const X11Connection& connection);
    XSettingsWatch(const XSettingsWatch&) = delete;
    XSettingsWatch& operator=(const XSettingsWatch&) = delete;

    const DesktopLook& look() const { return look_; }
    // The window that holds the settings now, 0 when none does.
    Window owner() const { return owner_; }

    // Whether the event is one of the watch's (the root's MANAGER message, or the owner's
    // property change or end); it reads the settings again then. `changed` says whether the
    // look changed.
    bool handle(const XEvent& event, bool& changed);

  private:
    void findOwner();
    void read();

    const X11Connection& x_;
    Atom selection_ = 0;
    Atom settingsProperty_ = 0;
    Atom manager_ = 0;
    Window owner_ = 0;
    DesktopLook look_;
};

} // namespace platform::x11_backend
