// The program's main window: a FormWindow (form_window.h) and what it decides there, with the
// state it owns (shown, active, held by a message box, asked to close).
#pragma once

#include "platform/form.h"
#include "platform/linux/atspi_bridge.h"
#include "platform/x11/drawing.h"
#include "platform/x11/form_window.h"
#include "platform/x11/x11_connection.h"

#include <memory>

namespace platform::linux_backend {

class MainWindow : private FormWindow::Owner {
  public:
    // Made at (left, top) at `dpi` and painted, not yet shown; raises run-time error 7 when the
    // server cannot make it.
    // Screen readers are told of it through `accessibility`.
    MainWindow(const X11Connection& connection, Drawing& drawing, AtspiBridge& accessibility,
               const FormDescription& form, int left, int top, int dpi);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    Window id() const { return window_->id(); }
    const FormWindow& window() const { return *window_; }
    bool mapped() const { return mapped_; }
    // The window is gone or the user closed it: the back end lets go of it.
    bool closed() const { return closed_; }

    void handle(const XEvent& event);

    // Maps it (its MapNotify says when it shows); once shown, raises it and asks for the focus.
    void map();
    void raise();
    // Paints what changed and shows it.
    void repaint();
    // False when the window has no such control.
    bool setCaption(TextView control, const Text& caption);
    // Lays the window out again at the desktop's DPI and colours, fitted to its monitor's work
    // area (window_fitting.h), after any of them changed.
    void refit();

    // A message box of the program holds the input until it closes.
    void boxOpened();
    // The box has closed (and `boxWasActive` when it took the focus): without a window manager
    // the window takes the focus back.
    void boxClosed(bool boxWasActive);
    // After the server has seen the box go: the window that holds the focus now (its FocusIn is
    // past) becomes active; otherwise its FocusIn, when the focus comes back, does it.
    void activateIfFocused();

  private:
    void onClicked() override;
    void onCloseAsked() override { closed_ = true; }
    // The window manager closes the window while a box is up: the box goes with it
    // (X11Backend::messageBox).
    void onCloseAskedWhileHeld() override { closed_ = true; }
    // The program's activation handler: the first showing, and then each time the window
    // becomes the active one (from another program or from the program's own box alike).
    void onActivated() override;
    void onDestroyed() override { closed_ = true; }
    void onMapped() override;
    void onUnmapped() override { mapped_ = false; }

    void requestActivation() const;

    const X11Connection& x_;
    Drawing& drawing_;
    std::unique_ptr<FormWindow> window_;
    bool mapped_ = false;
    bool everMapped_ = false;
    bool closed_ = false;
};

} // namespace platform::linux_backend
