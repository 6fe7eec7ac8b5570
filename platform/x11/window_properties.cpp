#include "platform/x11/window_properties.h"

#include "platform/drawing/image.h"

#include <cstdint>
#include <string>
#include <vector>

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace platform::x11_backend {

namespace {

// Motif hints: what the frame offers (a fixed-size window: no resizing, no maximising).
constexpr unsigned long MwmHintsFunctions = 1L << 0;
constexpr unsigned long MwmHintsDecorations = 1L << 1;
constexpr unsigned long MwmFunctionMove = 1L << 2;
constexpr unsigned long MwmFunctionMinimize = 1L << 3;
constexpr unsigned long MwmFunctionClose = 1L << 5;
constexpr unsigned long MwmDecorBorder = 1L << 1;
constexpr unsigned long MwmDecorTitle = 1L << 3;
constexpr unsigned long MwmDecorMenu = 1L << 4;
constexpr unsigned long MwmDecorMinimize = 1L << 5;

std::string latin1(TextView text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (const char16_t unit : text) {
        bytes += unit < 0x100 ? static_cast<char>(unit) : '?';
    }
    return bytes;
}

void setText(const X11Connection& connection, Window window, Atom latin1Property, Atom utf8Property,
             TextView text) {
    const std::string bytes = latin1(text);
    const std::string utf8 = toUtf8(text);
    XChangeProperty(connection.display, window, latin1Property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
    XChangeProperty(connection.display, window, utf8Property, connection.atoms.utf8String, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
}

// Both images of the icon, the larger first.
void setIcon(const X11Connection& connection, PictureCache& images, Window window, ImageId icon) {
    std::vector<unsigned long> data;
    for (const int size : {48, 32}) {
        const Image* image = images.get(icon, size, size);
        if (image == nullptr) {
            continue;
        }
        data.push_back(static_cast<unsigned long>(image->width));
        data.push_back(static_cast<unsigned long>(image->height));
        for (const std::uint32_t pixel : image->pixels) {
            data.push_back(pixel);
        }
    }
    if (!data.empty()) {
        XChangeProperty(connection.display, window, connection.atoms.netWmIcon, XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
    }
}

void setClientMachine(Display* display, Window window) {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) {
        return;
    }
    XTextProperty machine{};
    char* hostList[] = {host};
    if (XStringListToTextProperty(hostList, 1, &machine) != 0) {
        XSetWMClientMachine(display, window, &machine);
        XFree(machine.value);
    }
}

} // namespace

void setFixedSizeHints(Display* display, Window window, int x, int y, int width, int height) {
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | PPosition | PSize | PMinSize | PMaxSize | PWinGravity;
    size->x = x;
    size->y = y;
    size->width = size->min_width = size->max_width = width;
    size->height = size->min_height = size->max_height = height;
    size->win_gravity = CenterGravity;
    XSetWMNormalHints(display, window, size);
    XFree(size);
}

void setWindowProperties(const X11Connection& connection, PictureCache& images, Window window,
                         const WindowProperties& properties) {
    Display* display = connection.display;
    const X11Atoms& atoms = connection.atoms;
    setText(connection, window, XA_WM_NAME, atoms.netWmName, properties.title);
    setText(connection, window, XA_WM_ICON_NAME, atoms.netWmIconName, properties.title);

    XClassHint classHint{const_cast<char*>("pravelon"), const_cast<char*>("Pravelon")};
    XSetClassHint(display, window, &classHint);

    setFixedSizeHints(display, window, properties.x, properties.y, properties.width,
                      properties.height);

    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    XSetWMHints(display, window, hints);
    XFree(hints);

    Atom protocols[] = {atoms.wmDeleteWindow};
    XSetWMProtocols(display, window, protocols, 1);

    setClientMachine(display, window);
    const unsigned long pid = static_cast<unsigned long>(::getpid());
    XChangeProperty(display, window, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);

    const bool dialog = properties.dialog;
    const Atom type = dialog ? atoms.netWmWindowTypeDialog : atoms.netWmWindowTypeNormal;
    XChangeProperty(display, window, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    const unsigned long motif[5] = {
        MwmHintsFunctions | MwmHintsDecorations,
        dialog ? MwmFunctionMove | MwmFunctionClose
               : MwmFunctionMove | MwmFunctionMinimize | MwmFunctionClose,
        dialog ? MwmDecorBorder | MwmDecorTitle | MwmDecorMenu
               : MwmDecorBorder | MwmDecorTitle | MwmDecorMenu | MwmDecorMinimize,
        0, 0};
    XChangeProperty(display, window, atoms.motifWmHints, atoms.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
    if (properties.owner != 0) {
        XSetTransientForHint(display, window, properties.owner);
        if (dialog) {
            XChangeProperty(display, window, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&atoms.netWmStateModal), 1);
        }
    }
    if (properties.icon != ImageId{}) {
        setIcon(connection, images, window, properties.icon);
    }
}

} // namespace platform::x11_backend
