// One window of the program on X, painted by the form renderer into its surface, with its one
// button: what the main window and the message box share. It handles every event the two
// windows handle alike (Expose, Map and Unmap, Destroy, Focus, the frame's close request) and
// translates the pointer and the keys into the button's portable behaviour
// (platform/drawing/button_behaviour.h); what differs between the two windows it asks of its
// Owner.
#pragma once

#include "platform/drawing/button_behaviour.h"
#include "platform/drawing/renderer.h"
#include "platform/form.h"
#include "platform/linux/atspi_bridge.h"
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
    bool escapeCloses = false; // Escape asks for the window to be closed, as Alt+F4 does
    int dpi = 0;               // what it is drawn at; 0: the connection's
};

class FormWindow {
  public:
    // What the window's owner decides.
    class Owner {
      public:
        virtual ~Owner() = default;
        // Whether the user's input counts now: the button, the keys that close, the frame's
        // close and a screen reader's click; otherwise they do nothing.
        virtual bool takesInput() const { return true; }
        virtual void onClicked() = 0;
        // The frame's close, Alt+F4, or Escape where it closes.
        virtual void onCloseAsked() = 0;
        // The frame's close while the window takes no input: the window manager (or the system)
        // closes it all the same.
        virtual void onCloseAskedWhileHeld() {}
        // The window is gone (DestroyNotify).
        virtual void onDestroyed() = 0;
        virtual void onMapped() = 0;
        virtual void onUnmapped() {}
        // After the focus mark, before the screen readers are told of the focus.
        virtual void onFocusGained() {}
        virtual void onFocusLost() {}
    };

    // The window created with its properties and painted into its surface, not yet mapped;
    // screen readers are told of it. Raises run-time error 7 when the server cannot make it.
    FormWindow(const X11Connection& connection, Drawing& drawing, AtspiBridge& accessibility,
               const FormDescription& form, const FormWindowPlacement& placement, Owner& owner);
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;
    ~FormWindow();

    // 0 once the window is gone.
    Window id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const FormDescription& form() const { return form_; }
    const FormRenderer& renderer() const { return *renderer_; }
    // The look the button has now.
    bool buttonPressed() const { return state_.buttonPressed; }

    void handle(const XEvent& event);

    // Paints the state into the surface if it changed since the last paint, and presents it.
    void redraw();
    // False when the window has no such control; screen readers are told of the new text.
    bool setCaption(TextView control, const Text& caption);
    // Another window takes the input (a message box): a press under way ends without a click.
    void cancelPress();
    // Laid out and painted again at `dpi` in those colours (none: the design's): a new renderer
    // and a surface of the new size; the window itself keeps its size until the caller resizes
    // it. False, with everything as it was, where the server cannot make the new surface.
    bool relayout(const X11Connection& connection, Drawing& drawing, int dpi,
                  const std::optional<Palette>& highContrast);
    // While a box of the program holds the input, screen readers are told the button is
    // unavailable.
    void setAvailable(bool available);

  private:
    void create(const X11Connection& connection, Drawing& drawing,
                const FormWindowPlacement& placement);
    void onExpose(const XExposeEvent& event);
    void onDestroyNotify(const XDestroyWindowEvent& event);
    void onFocusIn(const XFocusChangeEvent& event);
    void onFocusOut(const XFocusChangeEvent& event);
    void onKeymapNotify(const XKeymapEvent& event);
    void onClientMessage(const XClientMessageEvent& event);
    void onKeyPress(const XKeyEvent& event);
    void onKeyRelease(const XKeyEvent& event);
    // The button's input, translated; a changed look is painted, a click goes to the owner.
    void press(const ButtonEvent& event);
    void present(int x, int y, int w, int h) const { surface_->present(x, y, w, h); }

    Display* display_;
    const X11Atoms& atoms_;
    AtspiBridge& accessibility_;
    const FormDescription& form_;
    Owner& owner_;
    Window id_ = 0;
    Window spokenId_ = 0; // the window screen readers were told of
    std::unique_ptr<FormRenderer> renderer_;
    std::unique_ptr<Surface> surface_;
    RenderState state_;
    RenderState painted_; // what the surface holds
    ButtonBehaviour button_;
    // A key pressed again before its release is its auto-repeat; the keys held as the focus came
    // are known from the KeymapNotify that follows the FocusIn.
    std::set<unsigned> keysDown_;
    int width_ = 0;
    int height_ = 0;
    bool escapeCloses_ = false;
};

// Keyboard grabs (a window manager's key binding) and pointer-root focus are not the window
// becoming active or inactive.
bool countsForFocus(const XFocusChangeEvent& focus);

// Whether the window manager asks for the window to be closed.
bool isCloseRequest(const XClientMessageEvent& message, const X11Atoms& atoms);

} // namespace platform::linux_backend
