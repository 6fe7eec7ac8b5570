#include "platform/wayland/event_loop.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <wayland-client.h>

namespace platform::wayland_backend {

void EventLoop::watch(int fd, std::function<void()> ready, std::function<int()> timeout) {
    unwatch(fd);
    watches_.push_back(Watch{fd, std::move(ready), std::move(timeout)});
}

void EventLoop::unwatch(int fd) {
    std::erase_if(watches_, [fd](const Watch& watch) { return watch.fd == fd; });
}

void EventLoop::defer(std::function<void()> work) {
    deferred_.push_back(std::move(work));
}

bool EventLoop::runDeferred() {
    const bool any = !deferred_.empty();
    while (!deferred_.empty()) {
        auto work = std::move(deferred_.front());
        deferred_.pop_front();
        work();
    }
    return any;
}

bool EventLoop::roundtrip(bool thenWork) {
    if (wl_display_roundtrip(display_) < 0) {
        return false;
    }
    if (thenWork) {
        runDeferred();
    }
    return true;
}

bool EventLoop::runOnce() {
    if (runDeferred()) {
        return true; // what it did may be all the caller waited for
    }
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            return false;
        }
        if (runDeferred()) {
            return true;
        }
    }
    // What is not sent yet goes before the wait; a full socket waits for room too.
    short displayEvents = POLLIN;
    if (wl_display_flush(display_) < 0) {
        if (errno != EAGAIN) {
            wl_display_cancel_read(display_);
            return false;
        }
        displayEvents |= POLLOUT;
    }
    std::vector<pollfd> fds{{wl_display_get_fd(display_), displayEvents, 0}};
    int timeout = -1;
    for (const Watch& watch : watches_) {
        fds.push_back(pollfd{watch.fd, POLLIN, 0});
        if (watch.timeout) {
            const int wanted = watch.timeout();
            if (wanted >= 0) {
                timeout = timeout < 0 ? wanted : std::min(timeout, wanted);
            }
        }
    }
    const int ready = poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) {
        wl_display_cancel_read(display_);
        return false;
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
        if (wl_display_read_events(display_) < 0) {
            return false;
        }
    } else {
        wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) {
        return false;
    }
    // A watch may go while another runs: they are looked up again by descriptor. When the
    // wait timed out, each has its turn, as its timeout asked.
    for (std::size_t i = 1; i < fds.size(); ++i) {
        const auto found = std::find_if(watches_.begin(), watches_.end(),
                                        [&](const Watch& watch) { return watch.fd == fds[i].fd; });
        if (found != watches_.end() && (fds[i].revents != 0 || ready == 0)) {
            auto work = found->ready;
            work();
        }
    }
    runDeferred();
    return true;
}

} // namespace platform::wayland_backend
