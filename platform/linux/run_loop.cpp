#include "platform/linux/run_loop.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

namespace platform::linux_backend {

namespace {

// How long poll() may sleep until `deadline`, rounded up so that it never wakes just before it
// and turns again for nothing; -1 for no deadline.
int millisecondsUntil(std::optional<LoopClock::time_point> deadline) {
    if (!deadline) {
        return -1;
    }
    const auto left = *deadline - LoopClock::now();
    if (left <= LoopClock::duration::zero()) {
        return 0;
    }
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<long long>(milliseconds, INT_MAX));
}

void keepEarliest(std::optional<LoopClock::time_point>& earliest,
                  std::optional<LoopClock::time_point> candidate) {
    if (candidate && (!earliest || *candidate < *earliest)) {
        earliest = candidate;
    }
}

} // namespace

void RunLoop::add(EventSource& source) {
    sources_.push_back(Entry{&source, false});
}

void RunLoop::remove(EventSource& source) {
    for (Entry& entry : sources_) {
        if (entry.source == &source) {
            entry.removed = true;
        }
    }
    sweep();
}

void RunLoop::sweep() {
    if (turning_ == 0) {
        std::erase_if(sources_, [](const Entry& entry) { return entry.removed; });
    }
}

bool RunLoop::run(const std::function<bool()>& finished,
                  std::optional<LoopClock::time_point> until) {
    ++turning_;
    struct Leave {
        RunLoop& loop;
        ~Leave() {
            --loop.turning_;
            loop.sweep();
        }
    } leave{*this};

    while (!finished()) {
        const std::size_t count = sources_.size();
        for (std::size_t i = 0; i < count && !finished(); ++i) {
            if (!sources_[i].removed) {
                sources_[i].source->beforeSleep(finished);
            }
        }
        if (finished()) {
            break;
        }
        if (until && LoopClock::now() >= *until) {
            return false;
        }
        if (!wait(until)) {
            return false;
        }
    }
    return true;
}

bool RunLoop::wait(std::optional<LoopClock::time_point> until) {
    // The sources of this turn; one added from now on waits for the next.
    const std::size_t count = sources_.size();
    std::vector<pollfd> descriptors;
    std::vector<std::size_t> firsts(count + 1, 0); // where each source's descriptors begin
    std::optional<LoopClock::time_point> earliest = until;
    for (std::size_t i = 0; i < count; ++i) {
        firsts[i] = descriptors.size();
        if (!sources_[i].removed) {
            std::optional<LoopClock::time_point> deadline;
            sources_[i].source->watch(descriptors, deadline);
            keepEarliest(earliest, deadline);
        }
    }
    firsts[count] = descriptors.size();
    if (descriptors.empty() && !earliest) {
        return false;
    }

    for (pollfd& descriptor : descriptors) {
        descriptor.revents = 0;
    }
    const int result = ::poll(descriptors.data(), static_cast<nfds_t>(descriptors.size()),
                              millisecondsUntil(earliest));
    const int error = result < 0 ? errno : 0;
    if (result < 0) {
        for (pollfd& descriptor : descriptors) {
            descriptor.revents = 0; // a signal came first: nothing is ready
        }
    }

    auto mine = [&](std::size_t i) {
        return std::span<const pollfd>(descriptors.data() + firsts[i], firsts[i + 1] - firsts[i]);
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (!sources_[i].removed) {
            sources_[i].source->afterWait(mine(i));
        }
    }
    if (error != 0 && error != EINTR) {
        throw std::system_error(error, std::generic_category(), "poll");
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!sources_[i].removed) {
            sources_[i].source->dispatch(mine(i));
        }
    }
    return true;
}

} // namespace platform::linux_backend
