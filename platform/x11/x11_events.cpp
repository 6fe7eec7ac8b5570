#include "platform/x11/x11_events.h"

namespace platform::x11_backend {

void X11EventSource::route(Window window, Handler handler) {
    windows_[window] = std::move(handler);
}

void X11EventSource::unroute(Window window) {
    windows_.erase(window);
}

void X11EventSource::beforeSleep(const std::function<bool()>& finished) {
    // XPending sends the requests too, and reads what has come without waiting.
    while (!finished() && XPending(display_) > 0) {
        XEvent event{};
        XNextEvent(display_, &event);
        if ((event.type == KeyPress || event.type == KeyRelease) && holdKey_ && holdKey_(event)) {
            continue;
        }
        deliver(event);
    }
    XFlush(display_); // what the last handler asked for
}

void X11EventSource::watch(std::vector<pollfd>& descriptors,
                           std::optional<linux_backend::LoopClock::time_point>& deadline) {
    descriptors.push_back(pollfd{ConnectionNumber(display_), POLLIN, 0});
    // Xlib reads what has come into its queue whenever it flushes (beforeSleep's own flush, after
    // the drain) or waits for a reply (another source's round trip). Those events are no longer
    // on the connection, and poll() would sleep on them.
    if (XQLength(display_) > 0) {
        deadline = linux_backend::LoopClock::now();
    }
}

void X11EventSource::dispatch(std::span<const pollfd> ready) {
    if (!ready.empty() && ready[0].revents != 0) {
        // Into Xlib's queue; the next beforeSleep hands them on. A connection that is gone
        // ends the program here (installXErrorHandlers).
        XEventsQueued(display_, QueuedAfterReading);
    }
}

void X11EventSource::deliver(const XEvent& event) {
    Window window = event.xany.window;
    if (event.type == FocusIn) {
        focusedLast_ = window;
    } else if (event.type == KeymapNotify) {
        window = focusedLast_;
    }
    const auto found = windows_.find(window);
    // A copy: the handler may unroute its window, or open a box that routes another.
    const Handler handler = found != windows_.end() ? found->second : others_;
    if (!handler) {
        return;
    }
    if (event.type == KeymapNotify) {
        XEvent named = event;
        named.xkeymap.window = window;
        handler(named);
    } else {
        handler(event);
    }
}

} // namespace platform::x11_backend
