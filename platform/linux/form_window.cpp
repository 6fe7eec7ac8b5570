#include "platform/linux/form_window.h"

#include "platform/linux/window_properties.h"
#include "platform/runtime/runtime_error.h"

#include <algorithm>

#include <X11/keysym.h>

namespace platform::linux_backend {

namespace {

constexpr long WindowEvents = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                              ButtonReleaseMask | Button1MotionMask | StructureNotifyMask |
                              FocusChangeMask | PropertyChangeMask;

KeySym keySymbol(const XKeyEvent& event) {
    XKeyEvent key = event;
    return XLookupKeysym(&key, 0);
}

} // namespace

FormWindow::~FormWindow() {
    surface.reset();
    if (id != 0) {
        XDestroyWindow(display, id);
    }
}

void FormWindow::redraw() {
    if (state != painted) {
        renderer->paint(surface->canvas(), state);
        painted = state;
    }
    present(0, 0, width, height);
}

void FormWindow::showFocus() {
    state.buttonFocused = true;
    redraw();
}

void FormWindow::loseFocus() {
    releaseHolds();
    state.buttonFocused = false;
    redraw();
}

void FormWindow::releaseHolds() {
    mouseHeld = false;
    keyHeld = false;
    state.buttonPressed = false;
}

ButtonInput FormWindow::handleInput(const XEvent& event, bool escapeClicks) {
    switch (event.type) {
    case ButtonPress:
        return onButtonPress(event.xbutton);
    case MotionNotify:
        return onMotionNotify(event.xmotion);
    case ButtonRelease:
        return onButtonRelease(event.xbutton);
    case KeyPress:
        return onKeyPress(event.xkey, escapeClicks);
    case KeyRelease:
        return onKeyRelease(event.xkey);
    default:
        return ButtonInput::Nothing;
    }
}

ButtonInput FormWindow::onButtonPress(const XButtonEvent& event) {
    if (event.button == Button1 && renderer->buttonAt(event.x, event.y) == button && button >= 0) {
        mouseHeld = true;
        state.buttonPressed = true;
        redraw();
    }
    return ButtonInput::Nothing;
}

ButtonInput FormWindow::onMotionNotify(const XMotionEvent& event) {
    if (mouseHeld) {
        const bool inside = renderer->buttonAt(event.x, event.y) == button || keyHeld;
        if (inside != state.buttonPressed) {
            state.buttonPressed = inside;
            redraw();
        }
    }
    return ButtonInput::Nothing;
}

ButtonInput FormWindow::onButtonRelease(const XButtonEvent& event) {
    if (event.button == Button1 && mouseHeld) {
        mouseHeld = false;
        state.buttonPressed = keyHeld;
        redraw();
        if (renderer->buttonAt(event.x, event.y) == button) {
            return ButtonInput::Click;
        }
    }
    return ButtonInput::Nothing;
}

ButtonInput FormWindow::onKeyPress(const XKeyEvent& event, bool escapeClicks) {
    const KeySym symbol = keySymbol(event);
    if (symbol == XK_F4 && (event.state & Mod1Mask) != 0) {
        return ButtonInput::Close;
    }
    if (button < 0) {
        return ButtonInput::Nothing;
    }
    if (symbol == XK_space) {
        keyHeld = true;
        if (!state.buttonPressed) {
            state.buttonPressed = true;
            redraw();
        }
        return ButtonInput::Nothing;
    }
    if (symbol == XK_Return || symbol == XK_KP_Enter || (escapeClicks && symbol == XK_Escape)) {
        return ButtonInput::Click;
    }
    return ButtonInput::Nothing;
}

ButtonInput FormWindow::onKeyRelease(const XKeyEvent& event) {
    if (keySymbol(event) == XK_space && keyHeld) {
        keyHeld = false;
        state.buttonPressed = mouseHeld;
        redraw();
        return ButtonInput::Click;
    }
    return ButtonInput::Nothing;
}

std::unique_ptr<FormWindow> createFormWindow(const X11Connection& connection, Drawing& drawing,
                                             const FormDescription& form,
                                             const FormWindowPlacement& placement) {
    Display* display = connection.display;
    const int screen = connection.screen;
    PictureCache& images = drawing.pictures();
    auto window = std::make_unique<FormWindow>();
    window->display = display;
    window->form = &form;
    window->renderer = std::make_unique<FormRenderer>(
        form, placement.dpi > 0 ? placement.dpi : connection.dpi,
        [&images](ImageId id, int width, int height) { return images.get(id, width, height); },
        connection.highContrast);
    window->width = std::max(1, window->renderer->clientWidth());
    window->height = std::max(1, window->renderer->clientHeight());
    window->button = window->renderer->find(form.clickControl);

    XSetWindowAttributes attributes{};
    const Rgb background = window->renderer->colours().window(form);
    const XRenderColor value{static_cast<unsigned short>(background.red * 257),
                             static_cast<unsigned short>(background.green * 257),
                             static_cast<unsigned short>(background.blue * 257), 0xffff};
    // On a true-colour screen the pixel is reckoned here, without asking the server.
    XftColor colour{};
    XftColorAllocValue(display, DefaultVisual(display, screen), DefaultColormap(display, screen),
                       &value, &colour);
    attributes.background_pixel = colour.pixel;
    attributes.border_pixel = BlackPixel(display, screen);
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = WindowEvents;
    {
        // A window or surface the server could not make fails the load, as a window the system
        // cannot create does on Windows.
        XErrorTrap trap(display);
        window->id = XCreateWindow(
            display, connection.root, placement.x, placement.y,
            static_cast<unsigned>(window->width), static_cast<unsigned>(window->height), 0,
            DefaultDepth(display, screen), InputOutput, DefaultVisual(display, screen),
            CWBackPixel | CWBorderPixel | CWBitGravity | CWEventMask, &attributes);
        if (window->id != 0) {
            window->surface = drawing.surface(window->id, window->width, window->height);
        }
        if (window->id == 0 || !window->surface->made() || trap.failed()) {
            window.reset(); // what was made goes, its errors still trapped
            raiseError(error_number::OutOfMemory);
        }
    }
    Canvas& canvas = window->surface->canvas();

    setWindowProperties(connection, images, window->id,
                        WindowProperties{placement.title, form.icon, placement.owner,
                                         placement.dialog, placement.x, placement.y, window->width,
                                         window->height});
    window->renderer->paint(canvas, window->state);
    window->painted = window->state;
    return window;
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
