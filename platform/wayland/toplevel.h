// A window's role on the desktop: an xdg-shell toplevel with its title, the desktop entry's app
// id, a fixed size and, for a box, its parent (and, where GNOME Shell's gtk_shell1 is offered,
// modal to it). The compositor's frame is asked for where it offers one (xdg-decoration); where
// it draws none, or answers that the client draws its own, libdecor draws it
// (libdecor_toplevel.cpp).
#pragma once

#include "platform/runtime/text.h"
#include "platform/wayland/wayland_connection.h"

#include <functional>
#include <memory>

struct wl_surface;
struct libdecor;
struct xdg_toplevel;

namespace platform::wayland_backend {

struct ToplevelEvents {
    // The compositor's first (and every) configure has been acknowledged: the surface commits
    // its buffer now.
    std::function<void()> configured;
    // The toplevel became the active window, or stopped being it.
    std::function<void(bool active)> activeChanged;
    // The frame's close button (or the compositor's close binding).
    std::function<void()> closeRequested;
};

struct ToplevelSettings {
    TextView title;
    int width = 0; // the fixed size, in surface (logical) units
    int height = 0;
};

class Toplevel {
  public:
    virtual ~Toplevel() = default;
    virtual bool configured() const = 0;
    virtual bool active() const = 0;
    // The fixed size changes (the window moved to an output of another scale); the next commit
    // brings it.
    virtual void resize(int width, int height) = 0;
    // Makes this a dialog of `parent` (a toplevel made by the same shell).
    virtual void setParent(Toplevel& parent) = 0;
    // The xdg-shell toplevel behind the window (libdecor's, where it draws the frame).
    virtual xdg_toplevel* role() const = 0;
};

// Makes the toplevels: through xdg-shell where the compositor draws frames or none is needed,
// through libdecor where the client must draw its own.
class Shell {
  public:
    explicit Shell(WaylandConnection& connection);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // The surface gets its role; the first commit (with no buffer) asks for a configure.
    std::unique_ptr<Toplevel> make(wl_surface* surface, const ToplevelSettings& settings,
                                   ToplevelEvents events);
    // Whether the program draws the frames itself (libdecor).
    bool drawsFrames() const { return decorContext_ != nullptr; }
    // libdecor, started the first time it is asked for; null where it cannot start.
    libdecor* frames();

  private:
    WaylandConnection& wayland_;
    libdecor* decorContext_ = nullptr;
    bool framesTried_ = false;
};

// The app id of the program's windows: the desktop entry's name.
inline constexpr const char* AppId = "it.kov.Pravelon";

// `clientFramesAnswered` is called where the compositor answers that the client draws the
// frame, before the answer is acknowledged; true when it has taken the window over (the
// toplevel is then gone), false to go on without a frame.
std::unique_ptr<Toplevel> makeXdgToplevel(WaylandConnection& connection, wl_surface* surface,
                                          const ToplevelSettings& settings, ToplevelEvents events,
                                          std::function<bool()> clientFramesAnswered = {});
// Null when libdecor cannot start (then the plain toplevel, without a frame, is used).
libdecor* openLibdecor(WaylandConnection& connection);
void closeLibdecor(libdecor* context);
std::unique_ptr<Toplevel> makeLibdecorToplevel(libdecor* context, wl_surface* surface,
                                               const ToplevelSettings& settings,
                                               ToplevelEvents events);

} // namespace platform::wayland_backend
