// What screen readers are told of the program's windows on Linux: the accessible trees,
// exported over D-Bus on the accessibility bus (AT-SPI2), with no toolkit. The bridge stays
// asleep until the first paint. While no accessibility bus is there it reads one root-window
// property and, where a session bus is listening, asks its org.a11y.Bus once for the bus's
// address (the session bus starts the launcher where none runs, as it does for a toolkit's
// program); without either, sd-bus (of libsystemd, loaded at run time) is never loaded. Only a
// local socket is taken for a bus (atspi_address.h). Bad input from the bus gets an error reply and
// is otherwise ignored; no call of the bridge waits for the bus.
#pragma once

#include "platform/accessibility/accessible_tree.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <functional>
#include <memory>
#include <string>

namespace platform::linux_backend {

class AtspiBridge {
  public:
    // Lends a canvas that measures text, for where the characters of a text are drawn.
    using Measure = std::function<void(const std::function<void(Canvas&)>&)>;

    // A null display (a Wayland client): the bus is found through the session bus only, and
    // the windows' places are their own coordinates. `Window` then is any number that names a
    // window to the bridge.
    AtspiBridge(Display* display, Window root, Measure measure = {});
    AtspiBridge(const AtspiBridge&) = delete;
    AtspiBridge& operator=(const AtspiBridge&) = delete;
    ~AtspiBridge();

    // After the first paint: looks for an accessibility bus (the AT_SPI_BUS property of the root
    // window, or org.a11y.Bus on the session bus) and registers with its registry. From then on
    // the root window's property changes are watched, so that a screen reader that starts
    // later finds the program.
    void start();
    // A PropertyNotify on the root window: the bus's property may have come.
    void rootPropertyChanged(const XPropertyEvent& event);

    // What the run loop waits for on the bridge's behalf: the buses' descriptors (at most two,
    // none before start or while no bus is there) and how long it may sleep before dispatch
    // must run all the same (-1: as long as it likes). The bridge itself never waits.
    int descriptors(pollfd* out, int room) const;
    int timeoutMilliseconds() const;
    // Does what came on the buses, and the clicks asked for; hands on the keys let pass.
    void dispatch();

    // A key press or release of a window told of: true when the bridge holds it for the screen
    // reader, which takes it or lets it pass; one let pass goes to `window` (passKeysTo) from
    // dispatch, in the order the keys came.
    bool holdKey(const XEvent& event);
    void passKeysTo(std::function<void(const XEvent&)> window);

    // The windows told of. `click` runs the button's action: it is called from dispatch, after
    // the reply to the caller is on its way.
    void addWindow(Window id, const FormDescription& form, std::function<void()> click);
    void removeWindow(Window id);
    // Names and places as the window is now: changed texts are told.
    void update(Window id, const FormRenderer& renderer, const RenderState& state);
    // The window's pixels to a unit of its coordinates, in 120ths (120 unless told): on
    // Wayland the compositor's scale, so that the extents are in logical units at every scale.
    void setScale(Window id, int scale120);
    void deactivated(Window id);
    // The window's button took the keyboard focus (which also makes the window active).
    void focused(Window id);
    // While a box of the program is up the window takes no input: its button is told to be
    // unavailable, and a screen reader's "click" on it does nothing.
    void setAvailable(Window id, bool available);

    struct State;

  private:
    void activated(Window id);

    std::unique_ptr<State> state_;
};

} // namespace platform::linux_backend
