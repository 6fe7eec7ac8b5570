// The one loop of the Wayland back end: it waits on the compositor's descriptor and on any
// other that registers (the screen-reader bus), reads and dispatches the compositor's events,
// then runs the work they asked for (the program's handlers run there, never inside a
// listener of libwayland's).
#pragma once

#include <deque>
#include <functional>
#include <vector>

struct wl_display;

namespace platform::wayland_backend {

class EventLoop {
  public:
    explicit EventLoop(wl_display* display) : display_(display) {}

    // `ready` runs when the descriptor can be read; `timeout` says, before each wait, how long
    // the loop may sleep for it (-1: as long as it likes).
    void watch(int fd, std::function<void()> ready, std::function<int()> timeout = {});
    void unwatch(int fd);
    // Work to run once the events being dispatched are done.
    void defer(std::function<void()> work);

    // Dispatches what is queued, or waits for something and dispatches it, then runs the
    // deferred work. False when the connection to the compositor is lost.
    bool runOnce();
    // Sends the requests made so far and dispatches what the compositor answers to them; the
    // work they ask for waits for the next runOnce unless `thenWork`.
    bool roundtrip(bool thenWork = true);

  private:
    bool runDeferred();

    struct Watch {
        int fd;
        std::function<void()> ready;
        std::function<int()> timeout;
    };
    wl_display* display_;
    std::vector<Watch> watches_;
    std::deque<std::function<void()>> deferred_;
};

} // namespace platform::wayland_backend
