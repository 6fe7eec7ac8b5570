#include "platform/linux/message_box_window.h"

#include <X11/Xutil.h>

namespace platform::linux_backend {

MessageBoxWindow::MessageBoxWindow(const X11Connection& connection, Drawing& drawing,
                                   AtspiBridge& accessibility, const Text& text, std::int32_t style,
                                   const Text& title, const FormWindow* owner, bool ownerShows)
    : x_(connection), accessibility_(accessibility) {
    drawing.measure([&](Canvas& measure) {
        layout_ = std::make_unique<MessageBoxForm>(measure, text, title, x_.dpi,
                                                   x_.screenWidth() * 9 / 10, style);
    });
    window_ = createFormWindow(x_, drawing, layout_->form(),
                               FormWindowPlacement{title, owner ? owner->id : 0, true, 0, 0});

    Display* display = x_.display;
    int left = (x_.screenWidth() - window_->width) / 2;
    int top = (x_.screenHeight() - window_->height) / 2;
    if (owner != nullptr && ownerShows) {
        int ownerX = 0;
        int ownerY = 0;
        Window child = 0;
        XTranslateCoordinates(display, owner->id, x_.root, 0, 0, &ownerX, &ownerY, &child);
        left = ownerX + (owner->width - window_->width) / 2;
        top = ownerY + (owner->height - window_->height) / 2;
    }
    XMoveWindow(display, window_->id, left, top);
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | PPosition | PMinSize | PMaxSize;
    size->x = left;
    size->y = top;
    size->min_width = size->max_width = window_->width;
    size->min_height = size->max_height = window_->height;
    XSetWMNormalHints(display, window_->id, size);
    XFree(size);

    // A screen reader's "click" on OK answers the box.
    spokenId_ = window_->id;
    accessibility_.addWindow(spokenId_, layout_->form(), [this] { done_ = true; });
    accessibility_.update(spokenId_, *window_->renderer, window_->state);
}

MessageBoxWindow::~MessageBoxWindow() {
    accessibility_.removeWindow(spokenId_);
}

void MessageBoxWindow::run(const std::function<void(const XEvent&)>& others) {
    XMapRaised(x_.display, window_->id);
    while (!done_) {
        XEvent event{};
        if (!accessibility_.nextEvent(event)) {
            continue; // the bus's work came first
        }
        if (event.xany.window == window_->id) {
            handle(event);
        } else {
            others(event);
        }
    }
}

void MessageBoxWindow::handle(const XEvent& event) {
    switch (event.type) {
    case Expose:
        onExpose(event.xexpose);
        break;
    case MapNotify:
        onMapNotify();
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
    case ClientMessage:
        onClientMessage(event.xclient);
        break;
    default:
        onInput(window_->handleInput(event, true));
        break;
    }
}

void MessageBoxWindow::onExpose(const XExposeEvent& event) {
    window_->present(event.x, event.y, event.width, event.height);
    if (event.count == 0) {
        accessibility_.start(); // after the first paint
    }
}

void MessageBoxWindow::onMapNotify() {
    XSetInputFocus(x_.display, window_->id, RevertToParent, CurrentTime);
}

void MessageBoxWindow::onDestroyNotify(const XDestroyWindowEvent& event) {
    if (event.window == window_->id) {
        window_->id = 0;
        done_ = true;
    }
}

void MessageBoxWindow::onFocusIn(const XFocusChangeEvent& event) {
    if (countsForFocus(event)) {
        wasActive_ = true;
        window_->showFocus();
        accessibility_.focused(spokenId_);
    }
}

void MessageBoxWindow::onFocusOut(const XFocusChangeEvent& event) {
    if (countsForFocus(event)) {
        window_->loseFocus();
        accessibility_.deactivated(spokenId_);
    }
}

void MessageBoxWindow::onClientMessage(const XClientMessageEvent& event) {
    if (isCloseRequest(event, x_.atoms)) {
        done_ = true;
    }
}

void MessageBoxWindow::onInput(ButtonInput input) {
    if (input != ButtonInput::Nothing) {
        done_ = true; // OK and closing are the same answer
    }
}

} // namespace platform::linux_backend
