#include "platform/x11/message_box_window.h"

#include <X11/Xutil.h>

namespace platform::linux_backend {

MessageBoxWindow::MessageBoxWindow(const X11Connection& connection, Drawing& drawing,
                                   AtspiBridge& accessibility, X11EventSource& events,
                                   const Text& text, std::int32_t style, const Text& title,
                                   const FormWindow* owner, bool ownerShows)
    : x_(connection), events_(events) {
    drawing.measure([&](Canvas& measure) {
        layout_ = std::make_unique<MessageBoxForm>(measure, text, title, x_.dpi,
                                                   x_.screenWidth() * 9 / 10, style);
    });
    window_ = std::make_unique<FormWindow>(x_, drawing, accessibility, layout_->form(),
                                           FormWindowPlacement{title, owner ? owner->id() : 0, true,
                                                               0, 0, WindowSettings{true, false}},
                                           static_cast<Owner&>(*this));

    Display* display = x_.display;
    int left = (x_.screenWidth() - window_->width()) / 2;
    int top = (x_.screenHeight() - window_->height()) / 2;
    if (owner != nullptr && ownerShows) {
        int ownerX = 0;
        int ownerY = 0;
        Window child = 0;
        XTranslateCoordinates(display, owner->id(), x_.root, 0, 0, &ownerX, &ownerY, &child);
        left = ownerX + (owner->width() - window_->width()) / 2;
        top = ownerY + (owner->height() - window_->height()) / 2;
    }
    XMoveWindow(display, window_->id(), left, top);
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | PPosition | PMinSize | PMaxSize;
    size->x = left;
    size->y = top;
    size->min_width = size->max_width = window_->width();
    size->min_height = size->max_height = window_->height();
    XSetWMNormalHints(display, window_->id(), size);
    XFree(size);

    routed_ = window_->id();
    events_.route(routed_, [this](const XEvent& event) { window_->handle(event); });
}

MessageBoxWindow::~MessageBoxWindow() {
    events_.unroute(routed_);
}

void MessageBoxWindow::show() {
    XMapRaised(x_.display, window_->id());
}

void MessageBoxWindow::onMapped() {
    XSetInputFocus(x_.display, window_->id(), RevertToParent, CurrentTime);
}

} // namespace platform::linux_backend
