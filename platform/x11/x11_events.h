// The X connection as a source of the run loop (run_loop.h): before the loop sleeps it sends the
// requests made so far and hands every event Xlib has queued to the handler of the window it is
// for; when the connection is readable it reads what came into that queue. A KeymapNotify names
// no window: it goes to the window of the FocusIn it follows. Events for no window of the
// program's (the root window's property changes) go to the handler given for the others.
#pragma once

#include "platform/linux/run_loop.h"

#include <functional>
#include <map>

#include <X11/Xlib.h>

namespace platform::x11_backend {

class X11EventSource : public linux_backend::EventSource {
  public:
    using Handler = std::function<void(const XEvent&)>;

    explicit X11EventSource(Display* display) : display_(display) {}

    // The window's events go to `handler` until unroute; a handler may unroute its own window.
    void route(Window window, Handler handler);
    void unroute(Window window);
    void routeOthers(Handler handler) { others_ = std::move(handler); }
    // Each key press and release is first offered to `hold` (the screen reader's): one it holds
    // comes back through deliverHeld, or never when the screen reader takes it.
    void holdKeysWith(std::function<bool(const XEvent&)> hold) { holdKey_ = std::move(hold); }
    void deliverHeld(const XEvent& event) { deliver(event); }

    void beforeSleep(const std::function<bool()>& finished) override;
    void watch(std::vector<pollfd>& descriptors,
               std::optional<linux_backend::LoopClock::time_point>& deadline) override;
    void dispatch(std::span<const pollfd> ready) override;

  private:
    void deliver(const XEvent& event);

    Display* display_;
    std::map<Window, Handler> windows_;
    Handler others_;
    std::function<bool(const XEvent&)> holdKey_;
    Window focusedLast_ = 0; // the window of the last FocusIn, which a KeymapNotify follows
};

} // namespace platform::x11_backend
