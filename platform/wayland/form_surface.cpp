#include "platform/wayland/form_surface.h"

#include "platform/drawing/dpi_range.h"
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

// The windows' numbers for the screen-reader bridge: Wayland gives a client none of its own.
linux_backend::AccessibleWindowId nextSpokenId() {
    static linux_backend::AccessibleWindowId last = 0;
    return ++last;
}

// A size in buffer pixels as surface units: the surface is the buffer divided by its scale,
// so both are whole.
int rounded(int pixels, int scale) {
    return (pixels + scale - 1) / scale * scale;
}

// The same at a fractional scale (in 120ths): the fewest whole surface units whose size at the
// scale is whole device pixels and holds `pixels`, as those device pixels. The compositor then
// shows the buffer pixel for pixel, with no column or row dropped or cut; the pixels past the
// client area are the window's colour.
int wholeAtScale(int pixels, int scale120) {
    int units = static_cast<int>((std::int64_t{pixels} * 120 + scale120 - 1) / scale120);
    // A whole number of device pixels comes at least every 120 units.
    for (int more = 0; more < 120 && std::int64_t{units} * scale120 % 120 != 0; ++more) {
        ++units;
    }
    return static_cast<int>(std::int64_t{units} * scale120 / 120);
}

} // namespace

FormSurface::FormSurface(WaylandConnection& connection, Seat& seat, PictureCache& pictures,
                         FreeTypeFonts& fonts, linux_backend::AtspiBridge& accessibility,
                         const FormDescription& form, int dpi, int scale,
                         const FormSurfaceSettings& settings, WindowCore::Owner& owner)
    : wayland_(connection), seat_(seat), fonts_(fonts), pictures_(pictures),
      core_(
          form,
          [&pictures](ImageId id, int width, int height) {
              return pictures.get(id, width, height);
          },
          dpi, connection.highContrast, settings.behaviour, owner),
      scale_(std::max(1, scale)),
      width_(rounded(std::max(1, core_.renderer().clientWidth()), scale_)),
      height_(rounded(std::max(1, core_.renderer().clientHeight()), scale_)),
      title_(settings.title), parent_(settings.parent),
      busyPointerShows_(settings.busyPointerShows), events_(settings.events) {
    // The first picture is painted before the window is asked for, so that it shows at once.
    if (freeBuffer(core_.state()) == nullptr) {
        raiseError(error_number::OutOfMemory);
    }
    spoken_ =
        std::make_unique<linux_backend::AtspiWindowLink>(accessibility, nextSpokenId(), core_);
    core_.attach(*this, *spoken_);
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
    seat_.add(surface_, this, scale120_ > 0 ? scale120_ / 120.0 : scale_, busyPointerShows_);
    spoken_->setScale(scale120_ > 0 ? scale120_ : 120 * scale_);
}

FormSurface::~FormSurface() {
    if (shownAnswer_ != nullptr) {
        wl_callback_destroy(shownAnswer_);
    }
    if (firstFrame_ != nullptr) {
        wl_callback_destroy(firstFrame_);
    }
    spoken_.reset();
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
        if (active) {
            core_.focusGained();
        } else {
            core_.focusLost();
        }
    };
    shellEvents.closeRequested = [this] { core_.closeRequested(); };
    toplevel_ = shell.make(surface_, ToplevelSettings{title_, logicalWidth(), logicalHeight()},
                           std::move(shellEvents));
    if (parent_ != nullptr) {
        toplevel_->setParent(*parent_);
    }
    wl_surface_commit(surface_);
}

void FormSurface::onShownAnswer(void* data, wl_callback* callback, std::uint32_t) {
    auto* self = static_cast<FormSurface*>(data);
    wl_callback_destroy(callback);
    self->shownAnswer_ = nullptr;
    self->core_.shown();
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
    const int scale = boundedScale120(scale120);
    if (scale120 > 0 && scale != self->scale120_) {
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
    auto renderer = core_.layOut(dpi, wayland_.highContrast);
    scale_ = std::max(1, scale);
    width_ = rounded(std::max(1, renderer->clientWidth()), scale_);
    height_ = rounded(std::max(1, renderer->clientHeight()), scale_);
    wl_surface_set_buffer_scale(surface_, scale_);
    resizeBuffers();
    core_.adopt(std::move(renderer));
}

void FormSurface::rescaleFractional(int dpi, int scale120) {
    auto renderer = core_.layOut(dpi, wayland_.highContrast);
    scale120_ = scale120;
    // Drawn through the viewport: the client area, in whole device pixels (wholeAtScale).
    width_ = wholeAtScale(std::max(1, renderer->clientWidth()), scale120_);
    height_ = wholeAtScale(std::max(1, renderer->clientHeight()), scale120_);
    wp_viewport_set_destination(viewport_, logicalWidth(), logicalHeight());
    resizeBuffers();
    core_.adopt(std::move(renderer));
}

void FormSurface::desktopChanged() {
    if (fractional_ != nullptr) {
        rescaleFractional(wayland_.dpiAt120(scale120_), scale120_);
    } else {
        rescale(wayland_.dpiAt(scale_), scale_);
    }
}

void FormSurface::onFirstFrame(void* data, wl_callback* callback, std::uint32_t) {
    auto* self = static_cast<FormSurface*>(data);
    wl_callback_destroy(callback);
    self->firstFrame_ = nullptr;
    self->presented_ = true;
}

void FormSurface::resizeBuffers() {
    // The pictures of the old size go; the surface keeps the one it has until the new one is
    // attached.
    buffers_.clear();
    current_ = nullptr;
    attached_ = nullptr;
    owed_ = false;
    seat_.add(surface_, this, scale120_ > 0 ? scale120_ / 120.0 : scale_, busyPointerShows_);
    spoken_->setScale(scale120_ > 0 ? scale120_ : 120 * scale_);
    if (toplevel_) {
        toplevel_->resize(logicalWidth(), logicalHeight());
    }
    // The core adopts the new layout next, and paints it.
}

FormSurface::Painted* FormSurface::freeBuffer(const RenderState& state) {
    Painted* free = nullptr;
    for (const auto& painted : buffers_) {
        if (!painted->buffer->busy() && (free == nullptr || painted->state == state)) {
            free = painted.get();
        }
    }
    if (free != nullptr || buffers_.size() >= MostBuffers) {
        return free;
    }
    auto buffer = ShmBuffer::make(wayland_.shm, width_, height_);
    if (!buffer) {
        return nullptr;
    }
    buffer->whenReleased([this] { released(); });
    auto canvas =
        std::make_unique<PixmanCanvas>(buffer->pixels(), buffer->width(), buffer->height(),
                                       buffer->stride(), PixelFormat::Xrgb8888, fonts_);
    buffers_.push_back(
        std::make_unique<Painted>(Painted{std::move(buffer), std::move(canvas), {}}));
    return buffers_.back().get();
}

void FormSurface::released() {
    if (owed_) {
        owed_ = false;
        core_.redraw();
    }
}

void FormSurface::present(const FormRenderer& renderer, const RenderState& state) {
    if (events_ == nullptr || !shown_) {
        paint(renderer, state); // the first picture at once: the window shows with it
        return;
    }
    if (!paintQueued_) {
        paintQueued_ = true;
        events_->defer([this, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.expired()) {
                paintQueued_ = false;
                paint(core_.renderer(), core_.state());
            }
        });
    }
}

void FormSurface::paint(const FormRenderer& renderer, const RenderState& state) {
    if (current_ != nullptr && current_->state == state) {
        return;
    }
    Painted* target = freeBuffer(state);
    if (target == nullptr) {
        // The picture that shows stays until the compositor lets go of a buffer (or memory for
        // one is there): the latest state is painted then.
        owed_ = true;
        return;
    }
    if (target->state != state) {
        if (renderer.clientWidth() < width_ || renderer.clientHeight() < height_) {
            target->canvas->setClip(PixelRect{0, 0, width_, height_});
            target->canvas->fillRect(PixelRect{0, 0, width_, height_},
                                     renderer.colours().window(core_.form()));
        }
        renderer.paint(*target->canvas, state);
        target->state = state;
        if (target == attached_) {
            // Painted again after the compositor released it: the surface is given it anew,
            // its damage with it, or the compositor keeps showing what it read before.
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
        spoken_->start(); // after the first paint
        static const wl_callback_listener answer{onShownAnswer};
        shownAnswer_ = wl_display_sync(wayland_.display);
        wl_callback_add_listener(shownAnswer_, &answer, this);
    }
    // The picture goes to the compositor before the fonts are written for the next start.
    wl_display_flush(wayland_.display);
    fonts_.keep();
}

namespace {

WindowKey windowKey(std::uint32_t symbol) {
    switch (symbol) {
    case XKB_KEY_space:
        return WindowKey::Space;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
        return WindowKey::Enter;
    case XKB_KEY_Escape:
        return WindowKey::Escape;
    case XKB_KEY_F4:
        return WindowKey::F4;
    default:
        return WindowKey::Other;
    }
}

} // namespace

void FormSurface::pointerPressed(int x, int y) {
    core_.pointer(ButtonEvent::pointerDown(x, y));
}

void FormSurface::pointerMoved(int x, int y) {
    core_.pointer(ButtonEvent::pointerMove(x, y));
}

void FormSurface::pointerReleased(int x, int y) {
    core_.pointer(ButtonEvent::pointerUp(x, y));
}

void FormSurface::keyPressed(std::uint32_t symbol, bool alt) {
    core_.keyPressed(KeyInput{windowKey(symbol), alt, false});
}

void FormSurface::keyReleased(std::uint32_t symbol) {
    core_.keyReleased(windowKey(symbol));
}

void FormSurface::keyboardLeft() {
    core_.cancelPress();
}

} // namespace platform::wayland_backend
