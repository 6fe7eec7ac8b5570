// The compositor's connection as a source of the one run loop (run_loop.h). Listeners of
// libwayland's only record what came and queue the work it asks for (the program's handlers:
// an activation, a click); that work runs before the loop sleeps and after it dispatches,
// never inside a listener and never while a read is prepared.
#pragma once

#include "platform/linux/run_loop.h"

#include <deque>
#include <functional>

struct wl_display;

namespace platform::wayland_backend {

class WaylandEventSource : public linux_backend::EventSource {
  public:
    explicit WaylandEventSource(wl_display* display) : display_(display) {}

    // Work to run once the events being dispatched are done.
    void defer(std::function<void()> work) { deferred_.push_back(std::move(work)); }
    // Sends the requests made so far and dispatches what the compositor answers to them; the
    // work they queue waits for the loop. False when the connection is lost.
    bool roundtrip();
    // The connection failed (the compositor went, or broke the protocol's rules).
    bool lost() const { return lost_; }
    // While held, the compositor's events are read and dispatched but the work they queue
    // waits (a wait for the compositor alone: the first configure).
    void holdDeferred(bool hold) { held_ = hold; }

    void beforeSleep(const std::function<bool()>& finished) override;
    void watch(std::vector<pollfd>& descriptors,
               std::optional<linux_backend::LoopClock::time_point>& deadline) override;
    void afterWait(std::span<const pollfd> ready) override;
    void dispatch(std::span<const pollfd> ready) override;

  private:
    void runDeferred(const std::function<bool()>& finished);
    void dispatchPending();

    wl_display* display_;
    std::deque<std::function<void()>> deferred_;
    bool reading_ = false; // a read is prepared (watch) until afterWait reads or cancels it
    bool lost_ = false;
    bool held_ = false;
};

} // namespace platform::wayland_backend
