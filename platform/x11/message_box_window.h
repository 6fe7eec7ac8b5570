// The program's message box on X: a FormWindow (form_window.h) laid out by MessageBoxForm,
// placed over its owner, and answered by its button, Escape or its close. The back end runs the
// loop until it is answered.
#pragma once

#include "platform/drawing/message_box_form.h"
#include "platform/linux/atspi_bridge.h"
#include "platform/x11/drawing.h"
#include "platform/x11/form_window.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_events.h"

#include <cstdint>
#include <memory>

namespace platform::linux_backend {

class MessageBoxWindow : private FormWindow::Owner {
  public:
    // Made and placed, centred over `owner` where it shows, else on the screen; not yet shown.
    // Raises run-time error 7 when there is no font to write it in or the server cannot make it.
    // Screen readers are told of it, as an alert, through `accessibility`; its events come from
    // `events` while it lives.
    MessageBoxWindow(const X11Connection& connection, Drawing& drawing, AtspiBridge& accessibility,
                     X11EventSource& events, const Text& text, std::int32_t style,
                     const Text& title, const FormWindow* owner, bool ownerShows);
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;
    ~MessageBoxWindow();

    void show();
    // Whether it has been answered (OK, Enter, Space, Escape, Alt+F4, closing it, or a screen
    // reader's click on OK).
    bool answered() const { return done_; }
    // Whether the box became the active window while it was up.
    bool wasActive() const { return wasActive_; }

  private:
    // OK and closing are the same answer.
    void onClicked() override { done_ = true; }
    void onCloseAsked() override { done_ = true; }
    void onDestroyed() override { done_ = true; }
    void onMapped() override;
    void onActivated() override { wasActive_ = true; }

    const X11Connection& x_;
    X11EventSource& events_;
    std::unique_ptr<MessageBoxForm> layout_;
    std::unique_ptr<FormWindow> window_; // destroyed before the layout it draws
    Window routed_ = 0;                  // the window its events come for
    bool done_ = false;
    bool wasActive_ = false;
};

} // namespace platform::linux_backend
