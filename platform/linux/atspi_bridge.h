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

#include <poll.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::linux_backend {

// A number that names one window to the bridge (on X, the window's id).
using AccessibleWindowId = std::uint32_t;

// A key press or release of a window told of, as the registry hears it.
struct AccessibleKey {
    AccessibleWindowId window = 0;
    bool pressed = true;
    std::uint32_t keysym = 0;
    std::uint16_t keycode = 0;   // the display system's (X and xkb: evdev's plus 8)
    std::uint16_t modifiers = 0; // the core modifier mask (Shift 1, Control 4, Alt 8, ...)
    std::uint32_t time = 0;      // milliseconds, the display system's clock
    std::string name;            // the character it types (UTF-8) or else the keysym's name
    bool typesText = false;      // `name` is the character it types
};

// What the display system tells the bridge. Without one (a Wayland client) the bus is found
// through the session bus only, and the windows' places are their own coordinates.
class AtspiDisplay {
  public:
    virtual ~AtspiDisplay() = default;
    // The accessibility bus the display announces (X: the root window's AT_SPI_BUS), empty
    // for none. From the first call on, the display watches for it to change and tells the
    // bridge (AtspiBridge::announcedBusChanged).
    virtual std::string announcedBusAddress() = 0;
    // The window's top-left on the screen; false where it is not known.
    virtual bool windowOrigin(AccessibleWindowId window, int& x, int& y) const = 0;
};

class AtspiBridge {
  public:
    // Lends a canvas that measures text, for where the characters of a text are drawn.
    using Measure = std::function<void(const std::function<void(Canvas&)>&)>;

    // `display` may be null (a Wayland client); it outlives the bridge.
    explicit AtspiBridge(AtspiDisplay* display, Measure measure = {});
    AtspiBridge(const AtspiBridge&) = delete;
    AtspiBridge& operator=(const AtspiBridge&) = delete;
    ~AtspiBridge();

    // After the first paint: looks for an accessibility bus (the AT_SPI_BUS property of the root
    // window, or org.a11y.Bus on the session bus) and registers with its registry. From then on
    // the root window's property changes are watched, so that a screen reader that starts
    // later finds the program.
    void start();
    // The display's announced bus changed: it may have come.
    void announcedBusChanged();

    // What the run loop waits for on the bridge's behalf: the buses' descriptors (at most two,
    // none before start or while no bus is there) and how long it may sleep before dispatch
    // must run all the same (-1: as long as it likes). The bridge itself never waits.
    int descriptors(pollfd* out, int room) const;
    int timeoutMilliseconds() const;
    // Does what came on the buses, and the clicks asked for; hands on the keys let pass.
    void dispatch();

    // A key press or release of a window told of: true when the bridge holds it for the screen
    // reader, which takes it or lets it pass; one let pass goes back (passKeysTo) from dispatch,
    // in the order the keys came.
    bool holdKey(const AccessibleKey& key);
    void passKeysTo(std::function<void(const AccessibleKey&)> window);

    // The windows told of. `click` runs the button's action: it is called from dispatch, after
    // the reply to the caller is on its way.
    void addWindow(AccessibleWindowId id, const FormDescription& form, std::function<void()> click);
    void removeWindow(AccessibleWindowId id);
    // Names and places as the window is now: changed texts are told.
    void update(AccessibleWindowId id, const FormRenderer& renderer, const RenderState& state);
    // The window's pixels to a unit of its coordinates, in 120ths (120 unless told): on
    // Wayland the compositor's scale, so that the extents are in logical units at every scale.
    void setScale(AccessibleWindowId id, int scale120);
    void deactivated(AccessibleWindowId id);
    // The window's button took the keyboard focus (which also makes the window active).
    void focused(AccessibleWindowId id);
    // While a box of the program is up the window takes no input: its button is told to be
    // unavailable, and a screen reader's "click" on it does nothing.
    void setAvailable(AccessibleWindowId id, bool available);

    struct State;

  private:
    void activated(AccessibleWindowId id);

    std::unique_ptr<State> state_;
};

} // namespace platform::linux_backend
