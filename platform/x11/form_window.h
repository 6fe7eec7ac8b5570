// One window of the program on X: the X window and its surface, which present what the window
// core (platform/window/window_core.h) paints. It turns every X event the main window and the
// box handle alike (Expose, Map and Unmap, Destroy, Focus, the frame's close request, the
// pointer, the keys) into the core's input; what differs between the two windows it asks of its
// Owner.
#pragma once

#include "platform/form.h"
#include "platform/linux/atspi_bridge.h"
#include "platform/linux/atspi_window_link.h"
#include "platform/window/window_core.h"
#include "platform/x11/drawing.h"
#include "platform/x11/x11_connection.h"

#include <memory>
#include <optional>
#include <set>

namespace platform::linux_backend {

struct FormWindowPlacement {
    TextView title;
    Window owner = 0; // the window it belongs to, 0 for none
    bool dialog = false;
    int x = 0;
    int y = 0;
    WindowSettings behaviour; // Escape's close (the box), the first showing's activation
    int dpi = 0;              // what it is drawn at; 0: the connection's
};

class FormWindow final : private WindowSurface {
  public:
    // What the window's owner decides: the core's (window_core.h), and what X alone says.
    class Owner : public WindowCore::Owner {
      public:
        // The window is gone (DestroyNotify).
        virtual void onDestroyed() = 0;
        virtual void onMapped() = 0;
        virtual void onUnmapped() {}
    };

    // The window created with its properties and painted into its surface, not yet mapped;
    // screen readers are told of it. Raises run-time error 7 when the server cannot make it.
    FormWindow(const X11Connection& connection, Drawing& drawing, AtspiBridge& accessibility,
               const FormDescription& form, const FormWindowPlacement& placement, Owner& owner);
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;
    ~FormWindow() override;

    // 0 once the window is gone.
    Window id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const FormDescription& form() const { return core_.form(); }
    const FormRenderer& renderer() const { return core_.renderer(); }
    WindowCore& core() { return core_; }
    // The look the button has now.
    bool buttonPressed() const { return core_.buttonPressed(); }

    void handle(const XEvent& event);

    // Paints the state into the surface if it changed since the last paint, and presents it.
    void redraw() { core_.redraw(); }
    // Laid out and painted again at `dpi` in those colours (none: the design's): a new renderer
    // and a surface of the new size; the window itself keeps its size until the caller resizes
    // it. False, with everything as it was, where the server cannot make the new surface.
    bool relayout(const X11Connection& connection, Drawing& drawing, int dpi,
                  const std::optional<Palette>& highContrast);

  private:
    void create(const X11Connection& connection, Drawing& drawing,
                const FormWindowPlacement& placement);
    void present(const FormRenderer& renderer, const RenderState& state) override;
    void onExpose(const XExposeEvent& event);
    void onDestroyNotify(const XDestroyWindowEvent& event);
    void onKeymapNotify(const XKeymapEvent& event);
    void onKeyPress(const XKeyEvent& event);
    void onKeyRelease(const XKeyEvent& event);

    Display* display_;
    const X11Atoms& atoms_;
    AtspiBridge& accessibility_;
    Owner& owner_;
    WindowCore core_;
    Window id_ = 0;
    std::unique_ptr<AtspiWindowLink> spoken_; // what screen readers are told, by the number
                                              // the window was made with
    std::unique_ptr<Surface> surface_;
    std::optional<RenderState> painted_; // what the surface holds
    // A key pressed again before its release is its auto-repeat; the keys held as the focus came
    // are known from the KeymapNotify that follows the FocusIn.
    std::set<unsigned> keysDown_;
    int width_ = 0;
    int height_ = 0;
};

// Keyboard grabs (a window manager's key binding) and pointer-root focus are not the window
// becoming active or inactive.
bool countsForFocus(const XFocusChangeEvent& focus);

// Whether the window manager asks for the window to be closed.
bool isCloseRequest(const XClientMessageEvent& message, const X11Atoms& atoms);

} // namespace platform::linux_backend
