// The watch on the desktop's XSETTINGS: the owner of the screen's _XSETTINGS_S<screen>
// selection publishes them in its _XSETTINGS_SETTINGS property. The watch reads them at start,
// again when the property changes (PropertyNotify on the owner), when a new owner announces
// itself (a MANAGER client message on the root window) and when the owner goes (its
// DestroyNotify: the desktop then asks for nothing, unless another owner has taken over).
//
// The owner is another program: a window of this program's own named as the owner is taken for
// none (its events are its own), and the owner's window is listened to without replacing what
// this program already asks of it. Changes are read once a burst: each event marks the settings
// stale, and the watch, a source of the run loop after the X connection, reads them once that
// connection's queued events have all been handed on.
#pragma once

#include "platform/linux/run_loop.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/xsettings.h"

#include <functional>

namespace platform::linux_backend {

class XSettingsWatch : public EventSource {
  public:
    // Reads the settings of the owner there is, and listens for the changes above; `changed`
    // is called (from the run loop) after a reading that changed the look.
    XSettingsWatch(const X11Connection& connection, std::function<void()> changed);
    XSettingsWatch(const XSettingsWatch&) = delete;
    XSettingsWatch& operator=(const XSettingsWatch&) = delete;

    const DesktopLook& look() const { return look_; }
    // The window that holds the settings now, 0 when none does.
    Window owner() const { return owner_; }

    // Whether the event is one of the watch's (the root's MANAGER message, or the owner's
    // property change or end); the settings are read again before the loop next sleeps.
    bool handle(const XEvent& event);

    void beforeSleep(const std::function<bool()>& finished) override;
    void watch(std::vector<pollfd>& descriptors,
               std::optional<LoopClock::time_point>& deadline) override;
    void dispatch(std::span<const pollfd> ready) override;

  private:
    void findOwner();
    void read();

    const X11Connection& x_;
    std::function<void()> changed_;
    Atom selection_ = 0;
    Atom settingsProperty_ = 0;
    Atom manager_ = 0;
    Window owner_ = 0;
    DesktopLook look_;
    bool stale_ = false;
};

} // namespace platform::linux_backend
