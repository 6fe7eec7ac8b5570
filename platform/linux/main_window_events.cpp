#include "platform/linux/x11_backend_impl.h"
#include "platform/runtime/runtime.h"

namespace platform::linux_backend {

bool countsForFocus(const XFocusChangeEvent& focus) {
    return focus.mode != NotifyGrab && focus.mode != NotifyUngrab &&
           focus.detail != NotifyPointer && focus.detail != NotifyPointerRoot &&
           focus.detail != NotifyDetailNone && focus.detail != NotifyInferior;
}

void X11Backend::Impl::takeFocus(FormWindow& window) {
    window.state.buttonFocused = true;
    window.redraw();
}

void X11Backend::Impl::loseFocus(FormWindow& window) {
    window.releaseHolds();
    window.state.buttonFocused = false;
    window.redraw();
    if (active == window.id) {
        active = 0;
    }
}

bool X11Backend::Impl::isCloseRequest(const XEvent& event) const {
    return event.type == ClientMessage && event.xclient.message_type == x.atoms.wmProtocols &&
           static_cast<Atom>(event.xclient.data.l[0]) == x.atoms.wmDeleteWindow;
}

void X11Backend::Impl::requestActivation(Window window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x.atoms.netActiveWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // asked for by the application
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x.display, x.root, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
}

void X11Backend::Impl::activateMain() {
    if (!main || active == main->id || box != nullptr) {
        return;
    }
    active = main->id;
    if (main->form->onActivate != nullptr) {
        runEntryPoint(main->form->onActivate);
    }
}

void X11Backend::Impl::closeMain() {
    if (atspi && main) {
        atspi->removeWindow(main->id);
    }
    main.reset();
    XFlush(x.display);
}

void X11Backend::Impl::handleMain(const XEvent& event) {
    FormWindow& window = *main;
    const bool modal = box != nullptr;
    switch (event.type) {
    case Expose:
        window.present(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
        if (event.xexpose.count == 0) {
            startAccessibility();
        }
        return;
    case MapNotify: {
        const bool first = !window.everMapped;
        window.mapped = true;
        window.everMapped = true;
        if (!x.windowManagerRunning()) {
            // No one else gives the focus: the window takes it, and is active.
            XSetInputFocus(x.display, window.id, RevertToParent, CurrentTime);
            activateMain();
        } else if (first) {
            requestActivation(window.id);
        }
        return;
    }
    case UnmapNotify:
        window.mapped = false;
        return;
    case DestroyNotify:
        if (event.xdestroywindow.window == window.id) {
            window.id = 0;
            closeMain();
        }
        return;
    case FocusIn:
        if (!countsForFocus(event.xfocus)) {
            return;
        }
        takeFocus(window);
        if (atspi) {
            atspi->focused(window.id);
        }
        // From another program or from the program's own message box alike; while the box is
        // up, its closing makes the activation (runMessageBox).
        activateMain();
        return;
    case FocusOut:
        if (!countsForFocus(event.xfocus)) {
            return;
        }
        loseFocus(window);
        if (atspi) {
            atspi->deactivated(window.id);
        }
        return;
    case ClientMessage:
        if (!modal && isCloseRequest(event)) {
            closeMain();
        }
        return;
    default:
        break;
    }
    if (modal) {
        return; // the message box holds the input until it is closed
    }
    switch (window.handleInput(event, false)) {
    case ButtonInput::Click:
        if (window.form->onClick != nullptr) {
            runEntryPoint(window.form->onClick);
        }
        break;
    case ButtonInput::Close:
        closeMain();
        break;
    case ButtonInput::Nothing:
        break;
    }
}

} // namespace platform::linux_backend
