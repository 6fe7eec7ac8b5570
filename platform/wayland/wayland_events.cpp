#include "platform/wayland/wayland_events.h"

#include <cerrno>

#include <wayland-client.h>

namespace platform::wayland_backend {

void WaylandEventSource::runDeferred(const std::function<bool()>& finished) {
    // One at a time: a piece of work may enter the loop again (a box) and run the rest there.
    while (!held_ && !deferred_.empty() && !finished()) {
        auto work = std::move(deferred_.front());
        deferred_.pop_front();
        work();
    }
}

void WaylandEventSource::dispatchPending() {
    if (!lost_ && wl_display_dispatch_pending(display_) < 0) {
        lost_ = true;
    }
}

bool WaylandEventSource::roundtrip() {
    if (lost_ || wl_display_roundtrip(display_) < 0) {
        lost_ = true;
    }
    return !lost_;
}

void WaylandEventSource::beforeSleep(const std::function<bool()>& finished) {
    dispatchPending();
    runDeferred(finished);
    if (!lost_ && wl_display_flush(display_) < 0 && errno != EAGAIN) {
        lost_ = true;
    }
}

void WaylandEventSource::watch(std::vector<pollfd>& descriptors,
                               std::optional<linux_backend::LoopClock::time_point>& deadline) {
    if (lost_) {
        deadline = linux_backend::LoopClock::now(); // the loop's owner looks at lost()
        return;
    }
    // Events read but not dispatched yet must go before the wait; their listeners only queue.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            lost_ = true;
            deadline = linux_backend::LoopClock::now();
            return;
        }
    }
    reading_ = true;
    short events = POLLIN;
    if (wl_display_flush(display_) < 0) {
        if (errno != EAGAIN) {
            lost_ = true;
        }
        events |= POLLOUT; // a full socket: wait for room as well
    }
    descriptors.push_back(pollfd{wl_display_get_fd(display_), events, 0});
    if ((!deferred_.empty() && !held_) || lost_) {
        deadline = linux_backend::LoopClock::now();
    }
}

void WaylandEventSource::afterWait(std::span<const pollfd> ready) {
    if (!reading_) {
        return;
    }
    reading_ = false;
    if (!ready.empty() && (ready[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
        if (wl_display_read_events(display_) < 0) {
            lost_ = true;
        }
    } else {
        wl_display_cancel_read(display_);
    }
}

void WaylandEventSource::dispatch(std::span<const pollfd>) {
    dispatchPending();
    runDeferred([] { return false; });
}

} // namespace platform::wayland_backend
