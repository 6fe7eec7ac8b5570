#include "platform/x11/form_window.h"

#include "platform/runtime/runtime_error.h"
#include "platform/x11/window_properties.h"

#include <algorithm>

#include <X11/keysym.h>

namespace platform::linux_backend {

namespace {

constexpr long WindowEvents = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                              ButtonReleaseMask | Button1MotionMask | StructureNotifyMask |
                              FocusChangeMask | KeymapStateMask | PropertyChangeMask;

KeySym keySymbol(const XKeyEvent& event) {
    XKeyEvent key = event;
    return XLookupKeysym(&key, 0);
}

WindowKey windowKey(KeySym symbol) {
    switch (symbol) {
    case XK_space:
        return WindowKey::Space;
    case XK_Return:
    case XK_KP_Enter:
        return WindowKey::Enter;
    case XK_Escape:
        return WindowKey::Escape;
    case XK_F4:
        return WindowKey::F4;
    default:
        return WindowKey::Other;
    }
}

unsigned long pixelOf(const X11Connection& connection, Rgb colour) {
    const XRenderColor value{static_cast<unsigned short>(colour.red * 257),
                             static_cast<unsigned short>(colour.green * 257),
                             static_cast<unsigned short>(colour.blue * 257), 0xffff};
    // On a true-colour screen the pixel is reckoned here, without asking the server.
    XftColor allocated{};
    XftColorAllocValue(connection.display, DefaultVisual(connection.display, connection.screen),
                       DefaultColormap(connection.display, connection.screen), &value, &allocated);
    return allocated.pixel;
}

} // namespace

FormWindow::FormWindow(const X11Connection& connection, Drawing& drawing,
                       AtspiBridge& accessibility, const FormDescription& form,
                       const FormWindowPlacement& placement, Owner& owner)
    : display_(connection.display), atoms_(connection.atoms), accessibility_(accessibility),
      owner_(owner), core_(
                         form,
                         [&images = drawing.pictures()](ImageId id, int width, int height) {
                             return images.get(id, width, height);
                         },
                         placement.dpi > 0 ? placement.dpi : connection.dpi,
                         connection.highContrast, placement.behaviour, owner) {
    width_ = std::max(1, core_.renderer().clientWidth());
    height_ = std::max(1, core_.renderer().clientHeight());
    create(connection, drawing, placement);
    spoken_ = std::make_unique<AtspiWindowLink>(accessibility_, id_, core_);
    core_.attach(*this, *spoken_);
}

void FormWindow::create(const X11Connection& connection, Drawing& drawing,
                        const FormWindowPlacement& placement) {
    const int screen = connection.screen;
    XSetWindowAttributes attributes{};
    attributes.background_pixel =
        pixelOf(connection, core_.renderer().colours().window(core_.form()));
    attributes.border_pixel = BlackPixel(display_, screen);
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = WindowEvents;
    {
        // A window or surface the server could not make fails the load, as a window the system
        // cannot create does on Windows.
        XErrorTrap trap(display_);
        id_ = XCreateWindow(display_, connection.root, placement.x, placement.y,
                            static_cast<unsigned>(width_), static_cast<unsigned>(height_), 0,
                            DefaultDepth(display_, screen), InputOutput,
                            DefaultVisual(display_, screen),
                            CWBackPixel | CWBorderPixel | CWBitGravity | CWEventMask, &attributes);
        if (id_ != 0) {
            surface_ = drawing.surface(id_, width_, height_);
        }
        if (id_ == 0 || !surface_->made() || trap.failed()) {
            // What was made goes, its errors still trapped.
            surface_.reset();
            if (id_ != 0) {
                XDestroyWindow(display_, id_);
            }
            raiseError(error_number::OutOfMemory);
        }
    }
    setWindowProperties(connection, drawing.pictures(), id_,
                        WindowProperties{placement.title, core_.form().icon, placement.owner,
                                         placement.dialog, placement.x, placement.y, width_,
                                         height_});
    core_.renderer().paint(surface_->canvas(), core_.state());
    painted_ = core_.state();
}

FormWindow::~FormWindow() {
    spoken_.reset();
    surface_.reset();
    if (id_ != 0) {
        XDestroyWindow(display_, id_);
    }
}

void FormWindow::handle(const XEvent& event) {
    switch (event.type) {
    case Expose:
        onExpose(event.xexpose);
        break;
    case MapNotify:
        owner_.onMapped();
        break;
    case UnmapNotify:
        owner_.onUnmapped();
        break;
    case DestroyNotify:
        onDestroyNotify(event.xdestroywindow);
        break;
    case FocusIn:
        if (countsForFocus(event.xfocus)) {
            core_.focusGained();
        }
        break;
    case FocusOut:
        if (countsForFocus(event.xfocus)) {
            keysDown_.clear(); // the keys held now are released elsewhere
            core_.focusLost();
        }
        break;
    case KeymapNotify:
        onKeymapNotify(event.xkeymap);
        break;
    case ClientMessage:
        if (isCloseRequest(event.xclient, atoms_)) {
            core_.closeRequested();
        }
        break;
    case ButtonPress:
        if (event.xbutton.button == Button1) {
            core_.pointer(ButtonEvent::pointerDown(event.xbutton.x, event.xbutton.y));
        }
        break;
    case MotionNotify:
        core_.pointer(ButtonEvent::pointerMove(event.xmotion.x, event.xmotion.y));
        break;
    case ButtonRelease:
        if (event.xbutton.button == Button1) {
            core_.pointer(ButtonEvent::pointerUp(event.xbutton.x, event.xbutton.y));
        }
        break;
    case KeyPress:
        onKeyPress(event.xkey);
        break;
    case KeyRelease:
        onKeyRelease(event.xkey);
        break;
    default:
        break;
    }
}

void FormWindow::onExpose(const XExposeEvent& event) {
    surface_->present(event.x, event.y, event.width, event.height);
    if (event.count == 0) {
        accessibility_.start(); // after the first paint
    }
}

void FormWindow::onDestroyNotify(const XDestroyWindowEvent& event) {
    if (event.window == id_) {
        id_ = 0;
        owner_.onDestroyed();
    }
}

void FormWindow::onKeymapNotify(const XKeymapEvent& event) {
    keysDown_.clear();
    for (unsigned code = 0; code < 256; ++code) {
        if ((static_cast<unsigned char>(event.key_vector[code / 8]) >> (code % 8) & 1U) != 0) {
            keysDown_.insert(code);
        }
    }
}

void FormWindow::onKeyPress(const XKeyEvent& event) {
    const bool repeat = !keysDown_.insert(event.keycode).second;
    core_.keyPressed(KeyInput{windowKey(keySymbol(event)), (event.state & Mod1Mask) != 0, repeat});
}

void FormWindow::onKeyRelease(const XKeyEvent& event) {
    keysDown_.erase(event.keycode);
    core_.keyReleased(windowKey(keySymbol(event)));
}

void FormWindow::present(const FormRenderer& renderer, const RenderState& state) {
    if (painted_ != state) {
        renderer.paint(surface_->canvas(), state);
        painted_ = state;
    }
    surface_->present(0, 0, width_, height_);
}

bool FormWindow::relayout(const X11Connection& connection, Drawing& drawing, int dpi,
                          const std::optional<Palette>& highContrast) {
    auto renderer = core_.layOut(dpi, highContrast);
    const int width = std::max(1, renderer->clientWidth());
    const int height = std::max(1, renderer->clientHeight());
    if (width != width_ || height != height_) {
        XErrorTrap trap(display_);
        auto surface = drawing.surface(id_, width, height);
        if (!surface->made() || trap.failed()) {
            return false;
        }
        surface_ = std::move(surface);
    }
    width_ = width;
    height_ = height;
    XSetWindowBackground(display_, id_,
                         pixelOf(connection, renderer->colours().window(core_.form())));
    painted_.reset(); // the new layout is painted whole
    core_.adopt(std::move(renderer));
    return true;
}

bool countsForFocus(const XFocusChangeEvent& focus) {
    return focus.mode != NotifyGrab && focus.mode != NotifyUngrab &&
           focus.detail != NotifyPointer && focus.detail != NotifyPointerRoot &&
           focus.detail != NotifyDetailNone && focus.detail != NotifyInferior;
}

bool isCloseRequest(const XClientMessageEvent& message, const X11Atoms& atoms) {
    return message.message_type == atoms.wmProtocols &&
           static_cast<Atom>(message.data.l[0]) == atoms.wmDeleteWindow;
}

} // namespace platform::linux_backend
