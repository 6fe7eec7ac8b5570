#include "platform/linux/main_window.h"

#include "platform/runtime/runtime.h"

namespace platform::linux_backend {

MainWindow::MainWindow(const X11Connection& connection, Drawing& drawing,
                       AtspiBridge& accessibility, const FormDescription& form, int left, int top)
    : x_(connection), accessibility_(accessibility),
      window_(createFormWindow(connection, drawing, form,
                               FormWindowPlacement{form.caption, 0, false, left, top})),
      spokenId_(window_->id) {
    // A screen reader's "click" is the button's click, while no box holds the input.
    accessibility_.addWindow(spokenId_, form, [this] {
        if (boxesOpen_ == 0) {
            onInput(ButtonInput::Click);
        }
    });
    accessibility_.update(spokenId_, *window_->renderer, window_->state);
}

MainWindow::~MainWindow() {
    accessibility_.removeWindow(spokenId_);
}

void MainWindow::handle(const XEvent& event) {
    switch (event.type) {
    case Expose:
        onExpose(event.xexpose);
        break;
    case MapNotify:
        onMapNotify();
        break;
    case UnmapNotify:
        onUnmapNotify();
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
        // While one of the program's boxes is up, the window takes no input.
        if (boxesOpen_ == 0) {
            onInput(window_->handleInput(event, false));
        }
        break;
    }
}

void MainWindow::onExpose(const XExposeEvent& event) {
    window_->present(event.x, event.y, event.width, event.height);
    if (event.count == 0) {
        accessibility_.start(); // after the first paint
    }
}

void MainWindow::onMapNotify() {
    const bool first = !everMapped_;
    mapped_ = true;
    everMapped_ = true;
    if (!x_.windowManagerRunning()) {
        // No one else gives the focus: the window takes it, and is active.
        XSetInputFocus(x_.display, window_->id, RevertToParent, CurrentTime);
        activate();
    } else if (first) {
        requestActivation();
    }
}

void MainWindow::onUnmapNotify() {
    mapped_ = false;
}

void MainWindow::onDestroyNotify(const XDestroyWindowEvent& event) {
    if (event.window == window_->id) {
        window_->id = 0;
        closed_ = true;
    }
}

void MainWindow::onFocusIn(const XFocusChangeEvent& event) {
    if (!countsForFocus(event)) {
        return;
    }
    window_->showFocus();
    // From another program or from the program's own message box alike; while the box is up,
    // its closing makes the activation (activateIfFocused). The activation first: a screen
    // reader told of the focus reads the window with what the activation put in.
    activate();
    accessibility_.focused(spokenId_);
}

void MainWindow::onFocusOut(const XFocusChangeEvent& event) {
    if (!countsForFocus(event)) {
        return;
    }
    window_->loseFocus();
    active_ = false;
    accessibility_.deactivated(spokenId_);
}

void MainWindow::onClientMessage(const XClientMessageEvent& event) {
    if (boxesOpen_ == 0 && isCloseRequest(event, x_.atoms)) {
        closed_ = true;
    }
}

void MainWindow::onInput(ButtonInput input) {
    switch (input) {
    case ButtonInput::Click:
        if (window_->form->onClick != nullptr) {
            runEntryPoint(window_->form->onClick);
        }
        break;
    case ButtonInput::Close:
        closed_ = true;
        break;
    case ButtonInput::Nothing:
        break;
    }
}

void MainWindow::activate() {
    if (active_ || boxesOpen_ > 0) {
        return;
    }
    active_ = true;
    if (window_->form->onActivate != nullptr) {
        runEntryPoint(window_->form->onActivate);
    }
}

void MainWindow::requestActivation() const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_->id;
    event.xclient.message_type = x_.atoms.netActiveWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // asked for by the application
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_.display, x_.root, False, SubstructureNotifyMask | SubstructureRedirectMask,
               &event);
}

void MainWindow::map() {
    XMapRaised(x_.display, window_->id);
    XFlush(x_.display);
}

void MainWindow::raise() {
    XRaiseWindow(x_.display, window_->id);
    requestActivation();
    XFlush(x_.display);
}

void MainWindow::repaint() {
    window_->redraw();
    XFlush(x_.display);
}

bool MainWindow::setCaption(TextView control, const Text& caption) {
    const int position = window_->renderer->find(control);
    if (position < 0) {
        return false;
    }
    window_->state.captions[position] = caption;
    repaint();
    accessibility_.update(spokenId_, *window_->renderer, window_->state);
    return true;
}

void MainWindow::boxOpened() {
    ++boxesOpen_;
    window_->releaseHolds();
    accessibility_.setAvailable(spokenId_, false);
}

void MainWindow::boxClosed(bool boxWasActive) {
    --boxesOpen_;
    if (boxesOpen_ == 0) {
        accessibility_.setAvailable(spokenId_, true);
    }
    if (boxWasActive) {
        active_ = false;
    }
    if (mapped_ && !x_.windowManagerRunning()) {
        XSetInputFocus(x_.display, window_->id, RevertToParent, CurrentTime);
    }
}

void MainWindow::activateIfFocused() {
    if (boxesOpen_ > 0) {
        return;
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x_.display, &focus, &revert);
    if (focus == window_->id) {
        activate();
    }
}

} // namespace platform::linux_backend
