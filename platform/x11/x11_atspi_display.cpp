#include "platform/x11/x11_atspi_display.h"

#include "platform/x11/x11_connection.h"

#include <X11/Xutil.h>

namespace platform::x11_backend {

std::string X11AtspiDisplay::announcedBusAddress() {
    if (busProperty_ == None) {
        listenOnRoot(display_, root_, PropertyChangeMask);
        // Named once, so that the root window's other property changes are told apart without
        // asking the server.
        busProperty_ = XInternAtom(display_, "AT_SPI_BUS", False);
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string address;
    if (XGetWindowProperty(display_, root_, busProperty_, 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 8) {
        address.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return address;
}

bool X11AtspiDisplay::windowOrigin(linux_backend::AccessibleWindowId window, int& x, int& y) const {
    Window child = 0;
    return XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child) != 0;
}

bool X11AtspiDisplay::announcesBus(const XPropertyEvent& event) const {
    return busProperty_ != None && event.window == root_ && event.atom == busProperty_;
}

linux_backend::AccessibleKey accessibleKey(const XKeyEvent& event) {
    XKeyEvent key = event;
    char text[16] = {};
    KeySym symbol = NoSymbol;
    const int length = XLookupString(&key, text, sizeof text - 1, &symbol, nullptr);
    linux_backend::AccessibleKey described;
    described.window = static_cast<linux_backend::AccessibleWindowId>(event.window);
    described.pressed = event.type == KeyPress;
    described.keysym = static_cast<std::uint32_t>(symbol);
    described.keycode = static_cast<std::uint16_t>(event.keycode);
    described.modifiers = static_cast<std::uint16_t>(event.state);
    described.time = static_cast<std::uint32_t>(event.time);
    described.typesText =
        length == 1 && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7f;
    if (described.typesText) {
        described.name.assign(text, 1);
    } else if (const char* name = XKeysymToString(symbol); name != nullptr) {
        described.name = name;
    }
    return described;
}

XEvent keyEvent(Display* display, const linux_backend::AccessibleKey& key) {
    XEvent event{};
    event.xkey.type = key.pressed ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = key.window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = key.time;
    event.xkey.state = key.modifiers;
    event.xkey.keycode = key.keycode;
    event.xkey.same_screen = True;
    return event;
}

} // namespace platform::x11_backend
