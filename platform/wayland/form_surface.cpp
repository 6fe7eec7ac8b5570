#include "platform/wayland/form_surface.h"

#include "platform/runtime/runtime_error.h"
#include "platform/wayland/pixman_canvas.h"

#include "fractional-scale-client-protocol.h"
#include "viewporter-client-protocol.h"

#include <algorithm>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <wayland-client.h>

namespace platform::wayland_backend {

void measureText(FreeTypeFonts& fonts, const std::function<void(Canvas&)>& work) {
    std::uint32_t pixel = 0;
    PixmanCanvas canvas(&pixel, 1, 1, 4, PixelFormat::Xrgb8888, fonts);
    work(canvas);
}

namespace {

std::unique_ptr<FormRenderer> makeRenderer(const FormDescription& form, int dpi,
                                           PictureCache& pictures,
                                           const std::optional<Palette>& highContrast) {
    return std::make_unique<FormRenderer>(
        form, dpi, [&pictures](ImageId id, int w, int h) { return pictures.get(id, w, h); },
        highContrast);
}

// The windows' numbers for the screen-reader bridge: Wayland gives a client none of its own.
Window nextSpokenId() {
    static Window last = 0;
    return ++last;
}

// A size in buffer pixels as surface units: the surface is the buffer divided by its scale,
// so both are whole.
int rounded(int pixels, int scale) {
    return (pixels + scale - 1) / scale * scale;
}

} // namespace

FormSurface::FormSurface(WaylandConnection& connection, Seat& seat, PictureCache& pictures,
                         FreeTypeFonts& fonts, linux_backend::AtspiBridge& accessibility,
                         const FormDescription& form, int dpi, int scale,
                         const FormSurfaceSettings& settings, FormSurfaceEvents events)
    : wayland_(connection), seat_(seat), fonts_(fonts), accessibility_(accessibility),
      spokenId_(nextSpokenId()), form_(form), pictures_(pictures),
      renderer_(makeRenderer(form, dpi, pictures, connection.highContrast)),
      scale_(std::max(1, scale)), width_(rounded(std::max(1, renderer_->clientWidth()), scale_)),
      height_(rounded(std::max(1, renderer_->clientHeight()), scale_)),
      escapeClicks_(settings.escapeClicks), button_(renderer_->find(form.clickControl)),
      events_(std::move(events)), title_(settings.title), parent_(settings.parent) {
    state_.buttonFocused = false;
    // The first picture is painted before the window is asked for, so that it shows at once.
    buffers_.push_back(Painted{ShmBuffer::make(wayland_.shm, width_, height_), nullptr, {}, false});
    if (!buffers_.back().buffer) {
        raiseError(error_number::OutOfMemory);
    }
    redraw();

    surface_ = wl_compositor_create_surface(wayland_.compositor);
    static const wl_surface_listener surfaceListener{onEnter, onLeave};
    wl_surface_add_listener(surface_, &surfaceListener, this);
    if (wayland_.fractionalScale != nullptr && wayland_.viewporter != nullptr) {
        // The compositor says the scale it prefers; until then the whole one stands, drawn
        // through the viewport alike.
        scale120_ = 120 * scale_;
        viewport_ = wp_viewporter_get_viewport(wayland_.viewporter, surface_);
        fractional_ =
            wp_fractional_scale_manager_v1_get_fractional_scale(wayland_.fractionalScale, surface_);
        static const wp_fractional_scale_v1_listener fractionalListener{onPreferredScale};
        wp_fractional_scale_v1_add_listener(fractional_, &fractionalListener, this);
        wp_viewport_set_destination(viewport_, logicalWidth(), logicalHeight());
    } else {
        wl_surface_set_buffer_scale(surface_, scale_);
    }
    seat_.add(surface_, this, scale120_ > 0 ? scale120_ / 120.0 : scale_, !escapeClicks_);

    // A screen reader's "click" is the button's, while the window takes input.
    accessibility_.addWindow(spokenId_, form_, [this] {
        if (!inputHeld_ && events_.input) {
            events_.input(ButtonInput::Click);
        }
    });
    accessibility_.update(spokenId_, *renderer_, state_);
}

FormSurface::~FormSurface() {
    if (firstFrame_ != nullptr) {
        wl_callback_destroy(firstFrame_);
    }
    accessibility_.removeWindow(spokenId_);
    seat_.remove(surface_);
    if (fractional_ != nullptr) {
        wp_fractional_scale_v1_destroy(fractional_);
    }
    if (viewport_ != nullptr) {
        wp_viewport_destroy(viewport_);
    }
    toplevel_.reset();
    wl_surface_destroy(surface_);
}

void FormSurface::show(Shell& shell) {
    if (toplevel_) {
        return;
    }
    ToplevelEvents shellEvents;
    shellEvents.configured = [this] { commit(); };
    shellEvents.activeChanged = [this](bool active) {
        if (events_.activeChanged) {
            events_.activeChanged(active);
        }
    };
    shellEvents.closeRequested = [this] {
        if (events_.closeRequested) {
            events_.closeRequested();
        }
    };
    toplevel_ = shell.make(surface_, ToplevelSettings{title_, logicalWidth(), logicalHeight()},
                           std::move(shellEvents));
    if (parent_ != nullptr) {
        toplevel_->setParent(*parent_);
    }
    wl_surface_commit(surface_);
}

void FormSurface::onEnter(void* data, wl_surface*, wl_output* output) {
    auto* self = static_cast<FormSurface*>(data);
    self->outputs_.push_back(output);
    self->outputsChanged();
}

void FormSurface::onLeave(void* data, wl_surface*, wl_output* output) {
    auto* self = static_cast<FormSurface*>(data);
    std::erase(self->outputs_, output);
    self->outputsChanged();
}

void FormSurface::onPreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale120) {
    auto* self = static_cast<FormSurface*>(data);
    const int scale = static_cast<int>(scale120);
    if (scale > 0 && scale != self->scale120_) {
        self->rescaleFractional(self->wayland_.dpiAt120(scale), scale);
    }
}

void FormSurface::outputsChanged() {
    if (fractional_ != nullptr) {
        return; // the compositor's preferred scale decides
    }
    int scale = 0;
    for (const WaylandOutput& known : wayland_.outputs) {
        if (std::find(outputs_.begin(), outputs_.end(), known.output) != outputs_.end()) {
            scale = std::max(scale, known.scale);
        }
    }
    if (scale > 0 && scale != scale_) {
        rescale(wayland_.dpiAt(scale), scale);
    }
}

int FormSurface::logicalWidth() const {
    return scale120_ > 0 ? std::max(1, (width_ * 120 + scale120_ / 2) / scale120_)
                         : width_ / scale_;
}

int FormSurface::logicalHeight() const {
    return scale120_ > 0 ? std::max(1, (height_ * 120 + scale120_ / 2) / scale120_)
                         : height_ / scale_;
}

void FormSurface::rescale(int dpi, int scale) {
    renderer_ = makeRenderer(form_, dpi, pictures_, wayland_.highContrast);
    scale_ = std::max(1, scale);
    width_ = rounded(std::max(1, renderer_->clientWidth()), scale_);
    height_ = rounded(std::max(1, renderer_->clientHeight()), scale_);
    wl_surface_set_buffer_scale(surface_, scale_);
    resizeBuffers();
}

void FormSurface::rescaleFractional(int dpi, int scale120) {
    renderer_ = makeRenderer(form_, dpi, pictures_, wayland_.highContrast);
    scale120_ = scale120;
    // Drawn through the viewport, the buffer is the client area exactly.
    width_ = std::max(1, renderer_->clientWidth());
    height_ = std::max(1, renderer_->clientHeight());
    wp_viewport_set_destination(viewport_, logicalWidth(), logicalHeight());
    resizeBuffers();
}

void FormSurface::desktopChanged() {
    if (fractional_ != nullptr) {
        rescaleFractional(wayland_.dpiAt120(scale120_), scale120_);
    } else {
        rescale(wayland_.dpiAt(scale_), scale_);
    }
}

void FormSurface::resizeBuffers() {
    // The pictures of the old size go; the surface keeps the one it has until the new one is
    // attached (the compositor may still read it).
    std::deque<Painted> old;
    old.swap(buffers_);
    current_ = nullptr;
    attached_ = nullptr;
    auto buffer = ShmBuffer::make(wayland_.shm, width_, height_);
    if (!buffer) {
        return; // the old picture stays: memory for the new one is not there
    }
    buffers_.push_back(Painted{std::move(buffer), nullptr, {}, false});
    seat_.add(surface_, this, scale120_ > 0 ? scale120_ / 120.0 : scale_, !escapeClicks_);
    if (toplevel_) {
        toplevel_->resize(logicalWidth(), logicalHeight());
    }
    redraw();
    accessibility_.update(spokenId_, *renderer_, state_);
}

void FormSurface::redraw() {
    if (current_ != nullptr && current_->valid && current_->state == state_) {
        return;
    }
    Painted* target = nullptr;
    for (Painted& painted : buffers_) {
        if (!painted.buffer->busy()) {
            target = &painted;
            break;
        }
    }
    if (target == nullptr) {
        auto buffer = ShmBuffer::make(wayland_.shm, width_, height_);
        if (!buffer) {
            return; // the picture that shows stays until memory is there
        }
        buffers_.push_back(Painted{std::move(buffer), nullptr, {}, false});
        target = &buffers_.back();
    }
    if (!target->canvas) {
        target->canvas = std::make_unique<PixmanCanvas>(
            target->buffer->pixels(), target->buffer->width(), target->buffer->height(),
            target->buffer->stride(), PixelFormat::Xrgb8888, fonts_);
    }
    if (!target->valid || target->state != state_) {
        if (renderer_->clientWidth() < width_ || renderer_->clientHeight() < height_) {
            target->canvas->setClip(PixelRect{0, 0, width_, height_});
            target->canvas->fillRect(PixelRect{0, 0, width_, height_}, form_.background);
        }
        renderer_->paint(*target->canvas, state_);
        target->state = state_;
        target->valid = true;
        if (target == attached_) {
            // The compositor let go of it early (mutter does): attached and damaged again.
            attached_ = nullptr;
        }
    }
    current_ = target;
    if (toplevel_ && toplevel_->configured()) {
        commit();
    }
}

void FormSurface::commit() {
    if (current_ == nullptr) {
        return;
    }
    // A configure that changes nothing is answered with a commit of what the surface has.
    if (attached_ != current_) {
        wl_surface_attach(surface_, current_->buffer->buffer(), 0, 0);
        wl_surface_damage_buffer(surface_, 0, 0, width_, height_);
        current_->buffer->markBusy();
        attached_ = current_;
    }
    if (!shown_) {
        static const wl_callback_listener frameListener{onFirstFrame};
        firstFrame_ = wl_surface_frame(surface_);
        wl_callback_add_listener(firstFrame_, &frameListener, this);
    }
    wl_surface_commit(surface_);
    if (!shown_) {
        shown_ = true;
        accessibility_.start(); // after the first paint
    }
}

void FormSurface::onFirstFrame(void* data, wl_callback* callback, std::uint32_t) {
    auto* self = static_cast<FormSurface*>(data);
    wl_callback_destroy(callback);
    self->firstFrame_ = nullptr;
    self->presented_ = true;
}

void FormSurface::showFocus(bool focused, bool paintLater) {
    if (!focused) {
        handle(ButtonEvent::focusLost());
    }
    state_.buttonFocused = focused;
    if (!paintLater) {
        redraw();
    }
    if (focused) {
        accessibility_.focused(spokenId_);
    } else {
        accessibility_.deactivated(spokenId_);
    }
}

bool FormSurface::setCaption(TextView control, const Text& caption) {
    const int position = renderer_->find(control);
    if (position < 0) {
        return false;
    }
    state_.captions[position] = caption;
    redraw();
    accessibility_.update(spokenId_, *renderer_, state_);
    return true;
}

void FormSurface::releaseHolds() {
    handle(ButtonEvent::focusLost());
}

void FormSurface::handle(const ButtonEvent& event) {
    const ButtonOutcome outcome = button_.handle(*renderer_, event);
    state_.buttonPressed = outcome.pressed;
    redraw();
    if (outcome.clicked && events_.input) {
        events_.input(ButtonInput::Click);
    }
}

namespace {

ButtonKey buttonKey(std::uint32_t symbol, bool escapeClicks) {
    switch (symbol) {
    case XKB_KEY_space:
        return ButtonKey::Space;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
        return ButtonKey::Enter;
    case XKB_KEY_Escape:
        // The box's one button is its default and its cancel button alike.
        return escapeClicks ? ButtonKey::Enter : ButtonKey::Other;
    default:
        return ButtonKey::Other;
    }
}

} // namespace

void FormSurface::pointerPressed(int x, int y) {
    if (!inputHeld_) {
        handle(ButtonEvent::pointerDown(x, y));
    }
}

void FormSurface::pointerMoved(int x, int y) {
    if (!inputHeld_) {
        handle(ButtonEvent::pointerMove(x, y));
    }
}

void FormSurface::pointerReleased(int x, int y) {
    if (!inputHeld_) {
        handle(ButtonEvent::pointerUp(x, y));
    }
}

void FormSurface::keyPressed(std::uint32_t symbol, bool alt) {
    if (inputHeld_) {
        return;
    }
    if (symbol == XKB_KEY_F4 && alt) {
        if (events_.input) {
            events_.input(ButtonInput::Close);
        }
        return;
    }
    handle(ButtonEvent::keyDown(buttonKey(symbol, escapeClicks_)));
}

void FormSurface::keyReleased(std::uint32_t symbol) {
    if (!inputHeld_) {
        handle(ButtonEvent::keyUp(buttonKey(symbol, escapeClicks_)));
    }
}

void FormSurface::keyboardLeft() {
    releaseHolds();
}

} // namespace platform::wayland_backend
