#include "platform/wayland/main_window.h"

#include "platform/runtime/runtime.h"

namespace platform::wayland_backend {

MainWindow::MainWindow(WaylandConnection& connection, Seat& seat, PictureCache& pictures,
                       FreeTypeFonts& fonts, linux_backend::AtspiBridge& accessibility,
                       WaylandEventSource& events, const FormDescription& form, int dpi, int scale)
    : events_(events) {
    FormSurfaceEvents surfaceEvents;
    surfaceEvents.input = [this](ButtonInput input) { onInput(input); };
    surfaceEvents.activeChanged = [this](bool active) { onActiveChanged(active); };
    surfaceEvents.closeRequested = [this] { onCloseRequested(); };
    surface_ = std::make_unique<FormSurface>(
        connection, seat, pictures, fonts, accessibility, form, dpi, scale,
        FormSurfaceSettings{form.caption, false, nullptr}, std::move(surfaceEvents));
}

bool MainWindow::setCaption(TextView control, const Text& caption) {
    return surface_->setCaption(control, caption);
}

void MainWindow::onActiveChanged(bool active) {
    if (active) {
        // From another program or from the program's own box alike; while the box is up, its
        // closing makes the activation (activateIfActive). The focus mark is painted with what
        // the activation shows (the notes), in one picture.
        surface_->showFocus(true, true);
        later([this] {
            activate();
            surface_->redraw();
        });
    } else {
        surface_->showFocus(false);
        active_ = false;
    }
}

void MainWindow::onCloseRequested() {
    if (boxesOpen_ == 0) {
        closed_ = true;
    }
}

void MainWindow::onInput(ButtonInput input) {
    switch (input) {
    case ButtonInput::Click:
        if (surface_->form().onClick != nullptr) {
            later([this] {
                if (boxesOpen_ == 0) {
                    runEntryPoint(surface_->form().onClick);
                }
            });
        }
        break;
    case ButtonInput::Close:
        closed_ = true;
        break;
    }
}

void MainWindow::later(std::function<void()> work) {
    events_.defer([alive = std::weak_ptr<bool>(alive_), work = std::move(work)] {
        if (!alive.expired()) {
            work();
        }
    });
}

void MainWindow::activate() {
    if (active_ || boxesOpen_ > 0 || !surface_->hasToplevel() || !surface_->toplevel().active()) {
        return;
    }
    active_ = true;
    if (surface_->form().onActivate != nullptr) {
        runEntryPoint(surface_->form().onActivate);
    }
}

void MainWindow::boxOpened() {
    ++boxesOpen_;
    surface_->releaseHolds();
    surface_->holdInput(true);
}

void MainWindow::boxClosed(bool boxWasActive) {
    if (--boxesOpen_ == 0) {
        surface_->holdInput(false);
    }
    if (boxWasActive) {
        active_ = false;
    }
}

void MainWindow::activateIfActive() {
    activate();
}

} // namespace platform::wayland_backend
