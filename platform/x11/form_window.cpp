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

ButtonKey buttonKey(KeySym symbol) {
    switch (symbol) {
    case XK_space:
        return ButtonKey::Space;
    case XK_Return:
    case XK_KP_Enter:
        return ButtonKey::Enter;
    default:
        return ButtonKey::Other;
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

std::unique_ptr<FormRenderer> makeRenderer(const FormDescription& form, int dpi,
                                           const std::optional<Palette>& highContrast,
                                           Drawing& drawing) {
    PictureCache& images = drawing.pictures();
    return std::make_unique<FormRenderer>(
        form, dpi,
        [&images](ImageId id, int width, int height) { return images.get(id, width, height); },
        highContrast);
}

} // namespace

FormWindow::FormWindow(const X11Connection& connection, Drawing& drawing,
                       AtspiBridge& accessibility, const FormDescription& form,
                       const FormWindowPlacement& placement, Owner& owner)
    : display_(connection.display), atoms_(connection.atoms), accessibility_(accessibility),
      form_(form), owner_(owner), escapeCloses_(placement.escapeCloses) {
    renderer_ = makeRenderer(form, placement.dpi > 0 ? placement.dpi : connection.dpi,
                             connection.highContrast, drawing);
    width_ = std::max(1, renderer_->clientWidth());
    height_ = std::max(1, renderer_->clientHeight());
    button_ = ButtonBehaviour(renderer_->find(form.clickControl));
    create(connection, drawing, placement);

    // A screen reader's "click" is the button's, while the window takes input.
    spokenId_ = id_;
    accessibility_.addWindow(spokenId_, form_, [this] {
        if (owner_.takesInput()) {
            owner_.onClicked();
        }
    });
    accessibility_.update(spokenId_, *renderer_, state_);
}

void FormWindow::create(const X11Connection& connection, Drawing& drawing,
                        const FormWindowPlacement& placement) {
    const int screen = connection.screen;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = pixelOf(connection, renderer_->colours().window(form_));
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
                        WindowProperties{placement.title, form_.icon, placement.owner,
                                         placement.dialog, placement.x, placement.y, width_,
                                         height_});
    renderer_->paint(surface_->canvas(), state_);
    painted_ = state_;
}

FormWindow::~FormWindow() {
    accessibility_.removeWindow(spokenId_);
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
        onFocusIn(event.xfocus);
        break;
    case FocusOut:
        onFocusOut(event.xfocus);
        break;
    case KeymapNotify:
        onKeymapNotify(event.xkeymap);
        break;
    case ClientMessage:
        onClientMessage(event.xclient);
        break;
    case ButtonPress:
        if (event.xbutton.button == Button1) {
            press(ButtonEvent::pointerDown(event.xbutton.x, event.xbutton.y));
        }
        break;
    case MotionNotify:
        press(ButtonEvent::pointerMove(event.xmotion.x, event.xmotion.y));
        break;
    case ButtonRelease:
        if (event.xbutton.button == Button1) {
            press(ButtonEvent::pointerUp(event.xbutton.x, event.xbutton.y));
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
    present(event.x, event.y, event.width, event.height);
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

void FormWindow::onFocusIn(const XFocusChangeEvent& event) {
    if (!countsForFocus(event)) {
        return;
    }
    state_.buttonFocused = true;
    redraw();
    // The owner first (the main window's activation puts its notes in): a screen reader told
    // of the focus reads the window as it is then.
    owner_.onFocusGained();
    accessibility_.focused(spokenId_);
}

void FormWindow::onFocusOut(const XFocusChangeEvent& event) {
    if (!countsForFocus(event)) {
        return;
    }
    // The keys held now are released elsewhere.
    keysDown_.clear();
    state_.buttonPressed = button_.handle(*renderer_, ButtonEvent::focusLost()).pressed;
    state_.buttonFocused = false;
    redraw();
    accessibility_.deactivated(spokenId_);
    owner_.onFocusLost();
}

void FormWindow::onKeymapNotify(const XKeymapEvent& event) {
    keysDown_.clear();
    for (unsigned code = 0; code < 256; ++code) {
        if ((static_cast<unsigned char>(event.key_vector[code / 8]) >> (code % 8) & 1U) != 0) {
            keysDown_.insert(code);
        }
    }
}

void FormWindow::onClientMessage(const XClientMessageEvent& event) {
    if (!isCloseRequest(event, atoms_)) {
        return;
    }
    if (owner_.takesInput()) {
        owner_.onCloseAsked();
    } else {
        owner_.onCloseAskedWhileHeld();
    }
}

void FormWindow::onKeyPress(const XKeyEvent& event) {
    const bool repeat = !keysDown_.insert(event.keycode).second;
    if (!owner_.takesInput()) {
        return;
    }
    const KeySym symbol = keySymbol(event);
    if ((symbol == XK_F4 && (event.state & Mod1Mask) != 0) ||
        (symbol == XK_Escape && escapeCloses_)) {
        if (!repeat) {
            owner_.onCloseAsked();
        }
        return;
    }
    press(ButtonEvent::keyDown(buttonKey(symbol), repeat));
}

void FormWindow::onKeyRelease(const XKeyEvent& event) {
    keysDown_.erase(event.keycode);
    press(ButtonEvent::keyUp(buttonKey(keySymbol(event))));
}

void FormWindow::press(const ButtonEvent& event) {
    if (!owner_.takesInput()) {
        return;
    }
    const ButtonOutcome outcome = button_.handle(*renderer_, event);
    if (outcome.pressed != state_.buttonPressed) {
        state_.buttonPressed = outcome.pressed;
        redraw();
    }
    if (outcome.clicked) {
        owner_.onClicked();
    }
}

void FormWindow::cancelPress() {
    state_.buttonPressed = button_.handle(*renderer_, ButtonEvent::focusLost()).pressed;
}

void FormWindow::redraw() {
    if (state_ != painted_) {
        renderer_->paint(surface_->canvas(), state_);
        painted_ = state_;
    }
    present(0, 0, width_, height_);
}

bool FormWindow::relayout(const X11Connection& connection, Drawing& drawing, int dpi,
                          const std::optional<Palette>& highContrast) {
    auto renderer = makeRenderer(form_, dpi, highContrast, drawing);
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
    renderer_ = std::move(renderer);
    width_ = width;
    height_ = height;
    XSetWindowBackground(display_, id_, pixelOf(connection, renderer_->colours().window(form_)));
    renderer_->paint(surface_->canvas(), state_);
    painted_ = state_;
    present(0, 0, width_, height_);
    accessibility_.update(spokenId_, *renderer_, state_);
    return true;
}

bool FormWindow::setCaption(TextView control, const Text& caption) {
    const int position = renderer_->find(control);
    if (position < 0) {
        return false;
    }
    state_.captions[position] = caption;
    redraw();
    accessibility_.update(spokenId_, *renderer_, state_);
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

void FormWindow::setAvailable(bool available) {
    accessibility_.setAvailable(spokenId_, available);
}

} // namespace platform::linux_backend
