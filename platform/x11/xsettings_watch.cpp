#include "platform/x11/xsettings_watch.h"

#include "platform/x11/own_windows.h"

#include <string>
#include <vector>

namespace platform::x11_backend {

namespace {

// Adds to what this client already asks of the window: the back end's other parts listen
// there too.
void listenTo(Display* display, Window window, long mask) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes)) {
        XSelectInput(display, window, attributes.your_event_mask | mask);
    }
}

} // namespace

XSettingsWatch::XSettingsWatch(const X11Connection& connection, std::function<void()> changed)
    : x_(connection), changed_(std::move(changed)) {
    Display* display = x_.display;
    const std::string selection = "_XSETTINGS_S" + std::to_string(x_.screen);
    selection_ = XInternAtom(display, selection.c_str(), False);
    settingsProperty_ = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    manager_ = XInternAtom(display, "MANAGER", False);
    // A new owner announces itself to the root window's StructureNotify listeners.
    listenOnRoot(display, x_.root, StructureNotifyMask);
    findOwner();
    read();
}

void XSettingsWatch::findOwner() {
    Display* display = x_.display;
    XGrabServer(display); // the owner found is the one listened to, not one that has gone since
    owner_ = XGetSelectionOwner(display, selection_);
    if (madeByThisClient(display, owner_)) {
        owner_ = 0; // another program's word: no window of the program's holds settings
    }
    if (owner_ != 0) {
        XErrorTrap trap(display);
        listenTo(display, owner_, StructureNotifyMask | PropertyChangeMask);
        if (trap.failed()) {
            owner_ = 0;
        }
    }
    XUngrabServer(display);
    stale_ = true;
}

void XSettingsWatch::read() {
    stale_ = false;
    look_ = DesktopLook{};
    if (owner_ == 0) {
        return;
    }
    Display* display = x_.display;
    XErrorTrap trap(display); // the owner may be gone already
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, owner_, settingsProperty_, 0, 1L << 20, False,
                           settingsProperty_, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (type == settingsProperty_ && format == 8) {
            if (const auto settings = parseXSettings(std::span(data, count))) {
                look_ = desktopLook(*settings);
            }
        }
        XFree(data);
    }
}

bool XSettingsWatch::handle(const XEvent& event) {
    if (event.type == ClientMessage && event.xclient.window == x_.root &&
        event.xclient.message_type == manager_ &&
        static_cast<Atom>(event.xclient.data.l[1]) == selection_) {
        findOwner();
    } else if (owner_ != 0 && event.xany.window == owner_ && event.type == PropertyNotify &&
               event.xproperty.atom == settingsProperty_) {
        stale_ = true;
    } else if (owner_ != 0 && event.type == DestroyNotify &&
               event.xdestroywindow.window == owner_) {
        findOwner(); // none, or one that has taken over already
    } else {
        return false;
    }
    return true;
}

void XSettingsWatch::beforeSleep(const std::function<bool()>&) {
    if (!stale_) {
        return;
    }
    const DesktopLook before = look_;
    read();
    if (look_ != before && changed_) {
        changed_();
    }
}

void XSettingsWatch::watch(std::vector<pollfd>&,
                           std::optional<linux_backend::LoopClock::time_point>& deadline) {
    if (stale_) {
        deadline = linux_backend::LoopClock::now(); // a change marked while another source handed
                                                    // events on
    }
}

void XSettingsWatch::dispatch(std::span<const pollfd>) {}

} // namespace platform::x11_backend
