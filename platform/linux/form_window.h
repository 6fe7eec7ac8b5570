// One window of the program, painted by the form renderer into its surface, and its button:
// what the mouse and the keyboard do to it. The main window and the message box each own one and
// hand it their input.
#pragma once

#include "platform/drawing/form.h"
#include "platform/drawing/renderer.h"
#include "platform/linux/drawing.h"
#include "platform/linux/x11_connection.h"

#include <memory>

namespace platform::linux_backend {

// What the input of a window asks for.
enum class ButtonInput { Nothing, Click, Close };

struct FormWindow {
    Display* display = nullptr;
    Window id = 0;
    const FormDescription* form = nullptr;
    std::unique_ptr<FormRenderer> renderer;
    std::unique_ptr<Surface> surface;
    RenderState state;
    RenderState painted; // what the surface holds
    int button = -1;     // the position of the control that clicks, -1 when there is none
    int width = 0;
    int height = 0;
    bool mouseHeld = false;
    bool keyHeld = false;

    FormWindow() = default;
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;
    ~FormWindow();

    // Copies that part of the surface to the window.
    void present(int x, int y, int w, int h) const { surface->present(x, y, w, h); }
    // Paints the state into the surface if it changed since the last paint, and presents it.
    void redraw();
    // The window has the keyboard focus: its button shows the focus mark.
    void showFocus();
    // The window lost the keyboard focus: no held button, no focus mark.
    void loseFocus();
    // Lets go of the button: the window no longer has the mouse's or the keyboard's press.
    void releaseHolds();

    // The button's part of the input: a mouse click (press and release on it), Space (on its
    // release) and Enter; Escape too where `escapeClicks`; Alt+F4 closes the window. Any other
    // event is no input.
    ButtonInput handleInput(const XEvent& event, bool escapeClicks);
    ButtonInput onButtonPress(const XButtonEvent& event);
    ButtonInput onMotionNotify(const XMotionEvent& event);
    ButtonInput onButtonRelease(const XButtonEvent& event);
    ButtonInput onKeyPress(const XKeyEvent& event, bool escapeClicks);
    ButtonInput onKeyRelease(const XKeyEvent& event);
};

struct FormWindowPlacement {
    TextView title;
    Window owner = 0; // the window it belongs to, 0 for none
    bool dialog = false;
    int x = 0;
    int y = 0;
    int dpi = 0; // 0: the connection's
};

// The window created with its properties and painted into its surface, not yet mapped. Raises
// run-time error 7 when the server cannot make it.
std::unique_ptr<FormWindow> createFormWindow(const X11Connection& connection, Drawing& drawing,
                                             const FormDescription& form,
                                             const FormWindowPlacement& placement);

// Keyboard grabs (a window manager's key binding) and pointer-root focus are not the window
// becoming active or inactive.
bool countsForFocus(const XFocusChangeEvent& focus);

// Whether the window manager asks for the window to be closed.
bool isCloseRequest(const XClientMessageEvent& message, const X11Atoms& atoms);

} // namespace platform::linux_backend
