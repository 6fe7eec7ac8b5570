// The one place where a Linux back end waits for events: a poll() loop over every descriptor
// that some part of the program registered (the display connection, the screen-reader buses, a
// settings watch, a timer), in the manner of the small terminal programs' run loops.
//
// Both Linux back ends (X11 and Wayland) link it, and a message box's modal loop is this loop
// entered again with a condition of its own. One other wait remains, outside the loop: the
// Wayland back end's wl_display_roundtrip calls (at connecting, and while showForm waits a
// bounded time for the first configure), which read only the compositor's answers.
//
// Each turn of the loop:
//   1. every source's beforeSleep() does the work already at hand (events a display library
//      has read and queued, output to flush), so that nothing waits while work is queued; it
//      stops early, and so do the others, once the condition holds;
//   2. if the loop's condition is met, it returns;
//   3. every source says what it waits for (watch): descriptors with their events, and a
//      deadline by which it wants to be called even if none of them is ready;
//   4. poll() sleeps until one is ready or the earliest deadline passes;
//   5. every source's afterWait() gets its descriptors' results, even with nothing ready
//      (revents 0): a source that prepared to read in watch() reads or cancels here;
//   6. every source's dispatch() gets the same results and runs what came.
// Steps 3 to 5 run none of the program's callbacks, so that no inner loop starts while a
// source has a read prepared; steps 1 and 6 may (a click, a message box). The condition is
// looked at again after step 6. A source may be added or removed at any time, from within a
// callback too; one removed is never called again, one added takes part from the next turn.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <poll.h>

namespace platform::linux_backend {

using LoopClock = std::chrono::steady_clock; // CLOCK_MONOTONIC, sd-bus's clock too

class EventSource {
  public:
    virtual ~EventSource() = default;

    // The work at hand before the loop sleeps, stopping early once `finished` (the loop's
    // condition) holds. A callback run from here may enter the loop again (a message box); that
    // inner loop calls beforeSleep() again, so it must be safe to enter again.
    virtual void beforeSleep(const std::function<bool()>& finished) { (void)finished; }
    // What to wait for: descriptors added to `descriptors` (revents ignored), and a deadline,
    // left empty for none (a deadline already past: do not sleep). Called after every source's
    // beforeSleep(); runs no callback of the program's.
    virtual void watch(std::vector<pollfd>& descriptors,
                       std::optional<LoopClock::time_point>& deadline) = 0;
    // Right after the wait, before any source dispatches: the descriptors this source gave, in
    // its order, with their revents. Runs no callback of the program's.
    virtual void afterWait(std::span<const pollfd> ready) { (void)ready; }
    // Then the same results, to act on. POLLHUP, POLLERR and POLLNVAL come here too: a source
    // that keeps giving a descriptor that ends that way keeps the loop from sleeping.
    virtual void dispatch(std::span<const pollfd> ready) = 0;
};

class RunLoop {
  public:
    RunLoop() = default;
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The source is called from every turn until removed; it must outlive that.
    void add(EventSource& source);
    void remove(EventSource& source);

    // Turns until `finished` is true (looked at before every sleep and after every dispatch), then
    // returns true. Returns
    // false without waiting further when `until` has passed, or when no source waits for
    // anything (no descriptor and no deadline), since nothing could ever wake it.
    // Throws std::system_error when poll() fails for another reason than a signal.
    bool run(const std::function<bool()>& finished,
             std::optional<LoopClock::time_point> until = std::nullopt);

  private:
    struct Entry {
        EventSource* source;
        bool removed;
    };
    // A removal during a turn marks the entry; the outermost turn sweeps it away.
    std::vector<Entry> sources_;
    int turning_ = 0;

    // One turn from the wait on (steps 3 to 6); false when nothing could wake it.
    bool wait(std::optional<LoopClock::time_point> until);
    void sweep();
};

} // namespace platform::linux_backend
