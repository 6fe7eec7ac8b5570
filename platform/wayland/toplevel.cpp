#include "platform/wayland/toplevel.h"

#include "xdg-decoration-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <cstdlib>
#include <cstring>

#include <wayland-client.h>

namespace platform::wayland_backend {

namespace {

class XdgToplevel final : public Toplevel {
  public:
    XdgToplevel(WaylandConnection& connection, wl_surface* surface,
                const ToplevelSettings& settings, ToplevelEvents events)
        : surface_(surface), events_(std::move(events)) {
        xdgSurface_ = xdg_wm_base_get_xdg_surface(connection.shell, surface);
        static const xdg_surface_listener surfaceListener{onSurfaceConfigure};
        xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
        toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
        // Bound at version 2: neither the bounds nor the capabilities come.
        static const xdg_toplevel_listener toplevelListener{onConfigure, onClose, nullptr, nullptr};
        xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
        const std::string title = toUtf8(settings.title);
        xdg_toplevel_set_title(toplevel_, title.c_str());
        xdg_toplevel_set_app_id(toplevel_, AppId);
        xdg_toplevel_set_min_size(toplevel_, settings.width, settings.height);
        xdg_toplevel_set_max_size(toplevel_, settings.width, settings.height);
        if (connection.decorations != nullptr) {
            decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(connection.decorations,
                                                                             toplevel_);
            zxdg_toplevel_decoration_v1_set_mode(decoration_,
                                                 ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
        }
    }

    ~XdgToplevel() override {
        if (decoration_ != nullptr) {
            zxdg_toplevel_decoration_v1_destroy(decoration_);
        }
        xdg_toplevel_destroy(toplevel_);
        xdg_surface_destroy(xdgSurface_);
    }

    void resize(int width, int height) override {
        xdg_toplevel_set_min_size(toplevel_, width, height);
        xdg_toplevel_set_max_size(toplevel_, width, height);
    }
    bool configured() const override { return configured_; }
    bool active() const override { return active_; }
    void setParent(Toplevel& parent) override {
        xdg_toplevel_set_parent(toplevel_, static_cast<XdgToplevel&>(parent).toplevel_);
    }

  private:
    static void onSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
        auto* self = static_cast<XdgToplevel*>(data);
        xdg_surface_ack_configure(surface, serial);
        self->configured_ = true;
        if (self->events_.configured) {
            self->events_.configured();
        }
        if (self->pendingActive_ != self->active_) {
            self->active_ = self->pendingActive_;
            if (self->events_.activeChanged) {
                self->events_.activeChanged(self->active_);
            }
        }
    }

    static void onConfigure(void* data, xdg_toplevel*, std::int32_t, std::int32_t,
                            wl_array* states) {
        auto* self = static_cast<XdgToplevel*>(data);
        bool active = false;
        const auto* state = static_cast<const std::uint32_t*>(states->data);
        for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
            active = active || state[i] == XDG_TOPLEVEL_STATE_ACTIVATED;
        }
        self->pendingActive_ = active;
    }

    static void onClose(void* data, xdg_toplevel*) {
        auto* self = static_cast<XdgToplevel*>(data);
        if (self->events_.closeRequested) {
            self->events_.closeRequested();
        }
    }

    wl_surface* surface_;
    ToplevelEvents events_;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    bool configured_ = false;
    bool active_ = false;
    bool pendingActive_ = false;
};

// PRAVELON_WAYLAND_FRAME=client: the program draws its frames even where the compositor
// would.
bool clientFramesAsked() {
    const char* value = std::getenv("PRAVELON_WAYLAND_FRAME");
    return value != nullptr && std::strcmp(value, "client") == 0;
}

} // namespace

std::unique_ptr<Toplevel> makeXdgToplevel(WaylandConnection& connection, wl_surface* surface,
                                          const ToplevelSettings& settings, ToplevelEvents events) {
    return std::make_unique<XdgToplevel>(connection, surface, settings, std::move(events));
}

Shell::Shell(WaylandConnection& connection) : wayland_(connection) {
    // libdecor draws in subsurfaces: without them it cannot draw a frame at all.
    if ((wayland_.decorations == nullptr || clientFramesAsked()) && wayland_.subcompositorOffered) {
        decorContext_ = openLibdecor(wayland_);
    }
}

Shell::~Shell() {
    if (decorContext_ != nullptr) {
        closeLibdecor(decorContext_);
    }
}

std::unique_ptr<Toplevel> Shell::make(wl_surface* surface, const ToplevelSettings& settings,
                                      ToplevelEvents events) {
    if (decorContext_ != nullptr) {
        return makeLibdecorToplevel(decorContext_, surface, settings, std::move(events));
    }
    return makeXdgToplevel(wayland_, surface, settings, std::move(events));
}

} // namespace platform::wayland_backend
