#include "platform/x11/main_window.h"

#include "platform/runtime/runtime.h"
#include "platform/x11/window_fitting.h"

namespace platform::linux_backend {

MainWindow::MainWindow(const X11Connection& connection, Drawing& drawing,
                       AtspiBridge& accessibility, const FormDescription& form, int left, int top,
                       int dpi)
    : x_(connection), drawing_(drawing),
      window_(std::make_unique<FormWindow>(
          connection, drawing, accessibility, form,
          FormWindowPlacement{form.caption, 0, false, left, top, WindowSettings{false, true}, dpi},
          static_cast<Owner&>(*this))) {}

MainWindow::~MainWindow() = default;

void MainWindow::handle(const XEvent& event) {
    if (event.type == PropertyNotify && changesTheFit(event.xproperty, x_, window_->id())) {
        refit(); // the window manager has said what frame it gives the window
        return;
    }
    window_->handle(event);
}

void MainWindow::refit() {
    fitToWorkArea(*window_, x_, drawing_, mapped_ && x_.windowManagerRunning());
}

void MainWindow::onMapped() {
    const bool first = !everMapped_;
    mapped_ = true;
    everMapped_ = true;
    if (first) {
        refit(); // now that the window manager has framed and placed it
    }
    if (!x_.windowManagerRunning()) {
        // No one else gives the focus: the window takes it.
        XSetInputFocus(x_.display, window_->id(), RevertToParent, CurrentTime);
    } else if (first) {
        requestActivation();
    }
    // Whether or not the window manager ever activates it.
    window_->core().shown();
}

void MainWindow::onClicked() {
    if (window_->form().onClick != nullptr) {
        runEntryPoint(window_->form().onClick);
    }
}

void MainWindow::onActivated() {
    if (window_->form().onActivate != nullptr) {
        runEntryPoint(window_->form().onActivate);
    }
}

void MainWindow::requestActivation() const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_->id();
    event.xclient.message_type = x_.atoms.netActiveWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // asked for by the application
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_.display, x_.root, False, SubstructureNotifyMask | SubstructureRedirectMask,
               &event);
}

void MainWindow::map() {
    XMapRaised(x_.display, window_->id());
    XFlush(x_.display);
}

void MainWindow::raise() {
    XRaiseWindow(x_.display, window_->id());
    requestActivation();
    XFlush(x_.display);
}

void MainWindow::repaint() {
    window_->redraw();
    XFlush(x_.display);
}

bool MainWindow::setCaption(TextView control, const Text& caption) {
    const bool found = window_->core().setCaption(control, caption);
    XFlush(x_.display);
    return found;
}

void MainWindow::boxOpened() {
    window_->core().hold();
}

void MainWindow::boxClosed(bool boxWasActive) {
    window_->core().release(boxWasActive);
    if (mapped_ && !x_.windowManagerRunning()) {
        XSetInputFocus(x_.display, window_->id(), RevertToParent, CurrentTime);
    }
}

void MainWindow::activateIfFocused() {
    if (!window_->core().takesInput()) {
        return;
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x_.display, &focus, &revert);
    window_->core().activateIf(focus == window_->id());
}

} // namespace platform::linux_backend
