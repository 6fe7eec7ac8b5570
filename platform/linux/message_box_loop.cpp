#include "platform/linux/message_box_form.h"
#include "platform/linux/x11_backend_impl.h"

#include <memory>

#include <X11/Xutil.h>

namespace platform::linux_backend {

void X11Backend::Impl::handleBox(const XEvent& event) {
    FormWindow& window = *box;
    switch (event.type) {
    case Expose:
        window.present(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
        if (event.xexpose.count == 0) {
            startAccessibility();
        }
        return;
    case MapNotify:
        window.mapped = true;
        XSetInputFocus(x.display, window.id, RevertToParent, CurrentTime);
        return;
    case DestroyNotify:
        if (event.xdestroywindow.window == window.id) {
            window.id = 0;
            boxDone = true;
        }
        return;
    case FocusIn:
        if (countsForFocus(event.xfocus)) {
            active = window.id;
            takeFocus(window);
            if (atspi) {
                atspi->focused(window.id);
            }
        }
        return;
    case FocusOut:
        if (countsForFocus(event.xfocus)) {
            loseFocus(window);
            if (atspi) {
                atspi->deactivated(window.id);
            }
        }
        return;
    case ClientMessage:
        if (isCloseRequest(event)) {
            boxDone = true;
        }
        return;
    default:
        break;
    }
    if (window.handleInput(event, true) != ButtonInput::Nothing) {
        boxDone = true; // OK and closing are the same answer
    }
}

void X11Backend::Impl::runMessageBox(const Text& text, std::int32_t style, const Text& title) {
    Display* display = x.display;
    const int depth = DefaultDepth(display, x.screen);
    Pixmap scratch = XCreatePixmap(display, x.root, 1, 1, static_cast<unsigned>(depth));
    std::unique_ptr<MessageBoxForm> layout;
    {
        XftCanvas measure(display, x.screen, scratch, *fonts);
        layout = std::make_unique<MessageBoxForm>(measure, text, title, x.dpi,
                                                  x.screenWidth() * 9 / 10, style);
    }
    XFreePixmap(display, scratch);
    // Destroyed before the layout it draws.
    std::unique_ptr<FormWindow> window =
        createFormWindow(x, *fonts, images, layout->form(),
                         FormWindowPlacement{title, main ? main->id : 0, true, 0, 0});

    // Centred over the main window where it shows, else on the screen.
    int left = (x.screenWidth() - window->width) / 2;
    int top = (x.screenHeight() - window->height) / 2;
    if (main && main->mapped) {
        int mainX = 0;
        int mainY = 0;
        Window child = 0;
        XTranslateCoordinates(display, main->id, x.root, 0, 0, &mainX, &mainY, &child);
        left = mainX + (main->width - window->width) / 2;
        top = mainY + (main->height - window->height) / 2;
    }
    XMoveWindow(display, window->id, left, top);
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | PPosition | PMinSize | PMaxSize;
    size->x = left;
    size->y = top;
    size->min_width = size->max_width = window->width;
    size->min_height = size->max_height = window->height;
    XSetWMNormalHints(display, window->id, size);
    XFree(size);

    FormWindow* outer = box;
    const bool outerDone = boxDone;
    box = window.get();
    boxDone = false;
    if (main) {
        main->releaseHolds();
    }
    tellWindow(*window);
    XMapRaised(display, window->id);
    while (!boxDone) {
        XEvent event{};
        if (nextEvent(event)) {
            dispatch(event);
        }
    }
    if (atspi) {
        atspi->removeWindow(window->id);
    }
    box = outer;
    boxDone = outerDone;
    if (active == window->id) {
        active = 0;
    }
    window.reset();
    if (main && main->mapped && !x.windowManagerRunning()) {
        XSetInputFocus(display, main->id, RevertToParent, CurrentTime);
    }
    XSync(display, False);
    // The main window that took the focus while the box was up (its FocusIn is past) becomes
    // active now; otherwise its FocusIn, when the focus comes back, does it.
    if (box == nullptr && main && focusedWindow() == main->id) {
        activateMain();
    }
}

} // namespace platform::linux_backend
