// One window of the program, drawn by the form renderer into an off-screen pixmap that is
// copied to the screen, so that nothing flickers.
#pragma once

#include "platform/drawing/form.h"
#include "platform/drawing/picture_cache.h"
#include "platform/drawing/renderer.h"
#include "platform/linux/x11_connection.h"
#include "platform/linux/xft_canvas.h"

#include <memory>

namespace platform::linux_backend {

// What the input of a window asks for.
enum class ButtonInput { Nothing, Click, Close };

struct FormWindow {
    Display* display = nullptr;
    Window id = 0;
    Pixmap buffer = 0;
    GC gc = nullptr;
    const FormDescription* form = nullptr;
    std::unique_ptr<FormRenderer> renderer;
    std::unique_ptr<XftCanvas> canvas;
    RenderState state;
    RenderState painted; // what the pixmap holds
    int button = -1;     // the position of the control that clicks, -1 when there is none
    int width = 0;
    int height = 0;
    bool mapped = false;
    bool everMapped = false;
    bool mouseHeld = false;
    bool keyHeld = false;

    FormWindow() = default;
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;
    ~FormWindow();

    // Copies that part of the pixmap to the window.
    void present(int x, int y, int w, int h) const;
    // Paints the state into the pixmap if it changed since the last paint, and presents it.
    void redraw();
    // Lets go of the button: the window no longer has the mouse's or the keyboard's press.
    void releaseHolds();

    // The button's part of the input: a mouse click (press and release on it), Space (on its
    // release) and Enter; Escape too where `escapeClicks`; Alt+F4 closes the window.
    ButtonInput handleInput(const XEvent& event, bool escapeClicks);
};

struct FormWindowPlacement {
    TextView title;
    Window owner = 0; // the window it belongs to, 0 for none
    bool dialog = false;
    int x = 0;
    int y = 0;
};

// The window created with its properties and painted into its pixmap, not yet mapped.
std::unique_ptr<FormWindow> createFormWindow(const X11Connection& connection, XftFontCache& fonts,
                                             PictureCache& images, const FormDescription& form,
                                             const FormWindowPlacement& placement);

} // namespace platform::linux_backend
