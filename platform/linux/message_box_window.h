// The program's message box on X: its window, laid out by MessageBoxForm, and its own event loop,
// which runs until the box is answered; its event dispatch hands each event to one small handler.
#pragma once

#include "platform/linux/atspi_bridge.h"
#include "platform/linux/drawing.h"
#include "platform/linux/form_window.h"
#include "platform/linux/message_box_form.h"
#include "platform/linux/x11_connection.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::linux_backend {

class MessageBoxWindow {
  public:
    // Made and placed, centred over `owner` where it shows, else on the screen; not yet shown.
    // Raises run-time error 7 when there is no font to write it in or the server cannot make it.
    // Screen readers are told of it, as an alert, through `accessibility`.
    MessageBoxWindow(const X11Connection& connection, Drawing& drawing, AtspiBridge& accessibility,
                     const Text& text, std::int32_t style, const Text& title,
                     const FormWindow* owner, bool ownerShows);
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;
    ~MessageBoxWindow();

    // Shows the box and runs its loop until it is answered (OK, Enter, Space, Escape, Alt+F4 or
    // closing it); every event for another window is handed to `others`.
    void run(const std::function<void(const XEvent&)>& others);
    // Whether the box became the active window while it was up.
    bool wasActive() const { return wasActive_; }
    // Ends its loop, unanswered.
    void close() { done_ = true; }

  private:
    void handle(const XEvent& event);
    void onExpose(const XExposeEvent& event);
    void onMapNotify();
    void onDestroyNotify(const XDestroyWindowEvent& event);
    void onFocusIn(const XFocusChangeEvent& event);
    void onFocusOut(const XFocusChangeEvent& event);
    void onClientMessage(const XClientMessageEvent& event);
    void onInput(ButtonInput input);

    const X11Connection& x_;
    AtspiBridge& accessibility_;
    std::unique_ptr<MessageBoxForm> layout_;
    std::unique_ptr<FormWindow> window_; // destroyed before the layout it draws
    Window spokenId_ = 0;                // the window screen readers were told of
    bool done_ = false;
    bool wasActive_ = false;
};

} // namespace platform::linux_backend
