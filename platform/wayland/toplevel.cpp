#include "platform/wayland/toplevel.h"

#include "platform/wayland/gtk_shell.h"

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
                const ToplevelSettings& settings, ToplevelEvents events,
                std::function<bool()> clientFramesAnswered)
        : surface_(surface), events_(std::move(events)),
          clientFramesAnswered_(std::move(clientFramesAnswered)) {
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
            static const zxdg_toplevel_decoration_v1_listener decorationListener{
                onDecorationConfigure};
            zxdg_toplevel_decoration_v1_add_listener(decoration_, &decorationListener, this);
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
    void setParent(Toplevel& parent) override { xdg_toplevel_set_parent(toplevel_, parent.role()); }
    xdg_toplevel* role() const override { return toplevel_; }

  private:
    static void onDecorationConfigure(void* data, zxdg_toplevel_decoration_v1*,
                                      std::uint32_t mode) {
        static_cast<XdgToplevel*>(data)->clientSide_ =
            mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE;
    }

    static void onSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
        auto* self = static_cast<XdgToplevel*>(data);
        if (self->clientSide_ && self->clientFramesAnswered_) {
            // A copy: when it takes the window over, this toplevel (and its own copy) is gone.
            const std::function<bool()> takeOver = self->clientFramesAnswered_;
            if (takeOver()) {
                return;
            }
            self->clientFramesAnswered_ = nullptr;
        }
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
    std::function<bool()> clientFramesAnswered_;
    bool clientSide_ = false;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    bool configured_ = false;
    bool active_ = false;
    bool pendingActive_ = false;
};

// The window as the shell makes it: a box modal to its parent where gtk_shell1 says so, and
// the toplevel remade with libdecor's frame where the compositor answers that the client draws
// the frame.
class ShellToplevel final : public Toplevel {
  public:
    ShellToplevel(Shell& shell, WaylandConnection& connection, wl_surface* surface,
                  const ToplevelSettings& settings, ToplevelEvents events)
        : shell_(shell), wayland_(connection), surface_(surface),
          title_(settings.title.begin(), settings.title.end()), width_(settings.width),
          height_(settings.height), events_(std::move(events)) {
        if (shell_.drawsFrames()) {
            inner_ = makeLibdecorToplevel(shell_.frames(), surface_, this->settings(), events_);
        } else {
            inner_ = makeXdgToplevel(wayland_, surface_, this->settings(), events_,
                                     [this] { return takeFrames(); });
        }
    }

    bool configured() const override { return inner_->configured(); }
    bool active() const override { return inner_->active(); }
    void resize(int width, int height) override {
        width_ = width;
        height_ = height;
        inner_->resize(width, height);
    }
    void setParent(Toplevel& parent) override {
        parent_ = &parent;
        inner_->setParent(parent);
        if (!modal_) {
            modal_ = ModalDialog::make(wayland_, surface_);
        }
    }
    xdg_toplevel* role() const override { return inner_->role(); }

  private:
    ToplevelSettings settings() const {
        return ToplevelSettings{TextView(title_), width_, height_};
    }

    bool takeFrames() {
        libdecor* frames = shell_.frames();
        if (frames == nullptr) {
            return false;
        }
        // The toplevel goes, and the surface is left with no buffer: libdecor gives it the
        // role again, as a new window.
        inner_.reset();
        wl_surface_attach(surface_, nullptr, 0, 0);
        wl_surface_commit(surface_);
        inner_ = makeLibdecorToplevel(frames, surface_, settings(), events_);
        if (parent_ != nullptr) {
            inner_->setParent(*parent_);
        }
        return true;
    }

    Shell& shell_;
    WaylandConnection& wayland_;
    wl_surface* surface_;
    Text title_;
    int width_;
    int height_;
    ToplevelEvents events_;
    std::unique_ptr<Toplevel> inner_;
    Toplevel* parent_ = nullptr;
    std::unique_ptr<ModalDialog> modal_;
};

// PRAVELON_WAYLAND_FRAME=client: the program draws its frames even where the compositor
// would.
bool clientFramesAsked() {
    const char* value = std::getenv("PRAVELON_WAYLAND_FRAME");
    return value != nullptr && std::strcmp(value, "client") == 0;
}

} // namespace

std::unique_ptr<Toplevel> makeXdgToplevel(WaylandConnection& connection, wl_surface* surface,
                                          const ToplevelSettings& settings, ToplevelEvents events,
                                          std::function<bool()> clientFramesAnswered) {
    return std::make_unique<XdgToplevel>(connection, surface, settings, std::move(events),
                                         std::move(clientFramesAnswered));
}

Shell::Shell(WaylandConnection& connection) : wayland_(connection) {
    // libdecor draws in subsurfaces: without them it cannot draw a frame at all.
    if (wayland_.decorations == nullptr || clientFramesAsked()) {
        frames();
    }
}

Shell::~Shell() {
    if (decorContext_ != nullptr) {
        closeLibdecor(decorContext_);
    }
}

libdecor* Shell::frames() {
    if (!framesTried_ && wayland_.subcompositorOffered) {
        framesTried_ = true;
        decorContext_ = openLibdecor(wayland_);
    }
    return decorContext_;
}

std::unique_ptr<Toplevel> Shell::make(wl_surface* surface, const ToplevelSettings& settings,
                                      ToplevelEvents events) {
    return std::make_unique<ShellToplevel>(*this, wayland_, surface, settings, std::move(events));
}

} // namespace platform::wayland_backend
