// The toplevel where the compositor draws no frame: libdecor draws it (its title bar, its close
// button) around the window's surface.
#include "platform/wayland/toplevel.h"

#include "xdg-shell-client-protocol.h"

#include <cstdio>

#include <libdecor.h>
#include <wayland-client.h>

namespace platform::wayland_backend {

namespace {

void onLibdecorError(libdecor*, libdecor_error, const char* message) {
    std::fprintf(stderr, "pravelon: libdecor: %s\n", message);
}

libdecor_interface decorInterface{onLibdecorError, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr,         nullptr, nullptr, nullptr, nullptr};

class LibdecorToplevel final : public Toplevel {
  public:
    LibdecorToplevel(libdecor* context, wl_surface* surface, const ToplevelSettings& settings,
                     ToplevelEvents events)
        : surface_(surface), width_(settings.width), height_(settings.height),
          events_(std::move(events)) {
        static libdecor_frame_interface frameInterface{
            onConfigure, onClose, onCommit, onDismissPopup, nullptr, nullptr, nullptr,
            nullptr,     nullptr, nullptr,  nullptr,        nullptr, nullptr, nullptr};
        frame_ = libdecor_decorate(context, surface, &frameInterface, this);
        const std::string title = toUtf8(settings.title);
        libdecor_frame_set_title(frame_, title.c_str());
        libdecor_frame_set_app_id(frame_, AppId);
        libdecor_frame_set_min_content_size(frame_, width_, height_);
        libdecor_frame_set_max_content_size(frame_, width_, height_);
        libdecor_frame_unset_capabilities(frame_,
                                          static_cast<libdecor_capabilities>(
                                              LIBDECOR_ACTION_RESIZE | LIBDECOR_ACTION_FULLSCREEN));
        libdecor_frame_map(frame_);
    }

    ~LibdecorToplevel() override { libdecor_frame_unref(frame_); }

    void resize(int width, int height) override {
        width_ = width;
        height_ = height;
        libdecor_frame_set_min_content_size(frame_, width_, height_);
        libdecor_frame_set_max_content_size(frame_, width_, height_);
        libdecor_state* state = libdecor_state_new(width_, height_);
        libdecor_frame_commit(frame_, state, nullptr);
        libdecor_state_free(state);
    }
    bool configured() const override { return configured_; }
    bool active() const override { return active_; }
    void setParent(Toplevel& parent) override {
        // As libdecor_frame_set_parent does, for a parent of either kind.
        xdg_toplevel_set_parent(role(), parent.role());
    }
    xdg_toplevel* role() const override { return libdecor_frame_get_xdg_toplevel(frame_); }

  private:
    static void onConfigure(libdecor_frame* frame, libdecor_configuration* configuration,
                            void* data) {
        auto* self = static_cast<LibdecorToplevel*>(data);
        libdecor_state* state = libdecor_state_new(self->width_, self->height_);
        libdecor_frame_commit(frame, state, configuration);
        libdecor_state_free(state);
        self->configured_ = true;
        if (self->events_.configured) {
            self->events_.configured();
        }
        libdecor_window_state windowState = LIBDECOR_WINDOW_STATE_NONE;
        if (libdecor_configuration_get_window_state(configuration, &windowState)) {
            const bool active = (windowState & LIBDECOR_WINDOW_STATE_ACTIVE) != 0;
            if (active != self->active_) {
                self->active_ = active;
                if (self->events_.activeChanged) {
                    self->events_.activeChanged(active);
                }
            }
        }
    }

    static void onClose(libdecor_frame*, void* data) {
        auto* self = static_cast<LibdecorToplevel*>(data);
        if (self->events_.closeRequested) {
            self->events_.closeRequested();
        }
    }

    static void onCommit(libdecor_frame*, void* data) {
        wl_surface_commit(static_cast<LibdecorToplevel*>(data)->surface_);
    }

    static void onDismissPopup(libdecor_frame*, const char*, void*) {}

    wl_surface* surface_;
    int width_;
    int height_;
    ToplevelEvents events_;
    libdecor_frame* frame_ = nullptr;
    bool configured_ = false;
    bool active_ = false;
};

} // namespace

libdecor* openLibdecor(WaylandConnection& connection) {
    return libdecor_new(connection.display, &decorInterface);
}

void closeLibdecor(libdecor* context) {
    libdecor_unref(context);
}

std::unique_ptr<Toplevel> makeLibdecorToplevel(libdecor* context, wl_surface* surface,
                                               const ToplevelSettings& settings,
                                               ToplevelEvents events) {
    return std::make_unique<LibdecorToplevel>(context, surface, settings, std::move(events));
}

} // namespace platform::wayland_backend
