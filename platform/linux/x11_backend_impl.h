// The state of the X back end, shared by its parts: the connection, the main window and its
// events, and the message box's loop.
#pragma once

#include "platform/drawing/picture_cache.h"
#include "platform/linux/atspi_bridge.h"
#include "platform/linux/form_window.h"
#include "platform/linux/program_pointer.h"
#include "platform/linux/x11_backend.h"
#include "platform/linux/x11_connection.h"
#include "platform/linux/xft_canvas.h"

#include <cstdint>
#include <memory>

namespace platform::linux_backend {

struct X11Backend::Impl {
    X11Connection x;
    ProgramPointer pointer;
    std::unique_ptr<XftFontCache> fonts;
    PictureCache images;

    std::unique_ptr<FormWindow> main;
    bool mainLoaded = false;
    FormWindow* box = nullptr;
    bool boxDone = false;
    // The window of the program that holds the keyboard focus (the active one), if any.
    Window active = 0;
    // What screen readers are told, from the first paint on.
    std::unique_ptr<AtspiBridge> atspi;

    ~Impl() { closeDisplay(); }

    void closeDisplay();
    // The first paint is done: the windows are told of, if a screen reader listens.
    void startAccessibility();
    void tellWindow(const FormWindow& window);
    // The next X event, polling the accessibility bus beside the connection; false when the
    // bus's work came first (the caller looks at its state again).
    bool nextEvent(XEvent& event);
    // The pointer last set, on the main window; waiting, before the program waits for events.
    void applyPointer(bool waiting = false);
    Window focusedWindow() const;
    // Hands the event to the window it is for.
    void dispatch(const XEvent& event);
    // A window of the program got the keyboard focus: its button shows the focus mark.
    void takeFocus(FormWindow& window);
    // A window of the program lost the keyboard focus: no held button, no focus mark.
    void loseFocus(FormWindow& window);
    // The window manager asks for the window to be closed.
    bool isCloseRequest(const XEvent& event) const;

    // The main window's events (main_window_events.cpp).
    void requestActivation(Window window) const;
    // The main window becomes the active one: the program's activation handler runs, unless
    // the window is already active or a message box holds the input.
    void activateMain();
    void closeMain();
    void handleMain(const XEvent& event);

    // The message box (message_box_loop.cpp): shown, and its own loop run until it is closed.
    void runMessageBox(const Text& text, std::int32_t style, const Text& title);
    void handleBox(const XEvent& event);
};

// Keyboard grabs (a window manager's key binding) and pointer-root focus are not the window
// becoming active or inactive.
bool countsForFocus(const XFocusChangeEvent& focus);

} // namespace platform::linux_backend
