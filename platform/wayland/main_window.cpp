#include "platform/wayland/main_window.h"

#include "platform/runtime/runtime.h"

namespace platform::wayland_backend {

MainWindow::MainWindow(WaylandConnection& connection, Seat& seat, PictureCache& pictures,
                       FreeTypeFonts& fonts, linux_backend::AtspiBridge& accessibility,
                       WaylandEventSource& events, const FormDescription& form, int dpi, int scale)
    : events_(events) {
    surface_ = std::make_unique<FormSurface>(
        connection, seat, pictures, fonts, accessibility, form, dpi, scale,
        FormSurfaceSettings{form.caption, WindowSettings{false, true, false}, nullptr, true},
        static_cast<WindowCore::Owner&>(*this));
}

bool MainWindow::setCaption(TextView control, const Text& caption) {
    return surface_->core().setCaption(control, caption);
}

void MainWindow::onActivated() {
    // The first showing, or the compositor's activation, from another program or from the
    // program's own box alike.
    if (surface_->form().onActivate != nullptr) {
        later([this] { runEntryPoint(surface_->form().onActivate); });
    }
}

void MainWindow::onClicked() {
    if (surface_->form().onClick != nullptr) {
        later([this] {
            if (surface_->core().takesInput()) {
                runEntryPoint(surface_->form().onClick);
            }
        });
    }
}

void MainWindow::later(std::function<void()> work) {
    events_.defer([alive = std::weak_ptr<bool>(alive_), work = std::move(work)] {
        if (!alive.expired()) {
            work();
        }
    });
}

void MainWindow::activateIfActive() {
    WindowCore& core = surface_->core();
    core.activateIf(surface_->hasToplevel() && surface_->toplevel().active());
}

} // namespace platform::wayland_backend
