#include "platform/linux/atspi_events.h"

#include <algorithm>
#include <iterator>

namespace platform::linux_backend {

void AtspiEventSource::watch(std::vector<pollfd>& descriptors,
                             std::optional<LoopClock::time_point>& deadline) {
    pollfd buses[2];
    const int count = bridge_.descriptors(buses, static_cast<int>(std::size(buses)));
    descriptors.insert(descriptors.end(), buses, buses + count);
    deadline_.reset();
    if (const int timeout = bridge_.timeoutMilliseconds(); timeout >= 0) {
        deadline_ = LoopClock::now() + std::chrono::milliseconds(timeout);
    }
    deadline = deadline_;
}

void AtspiEventSource::dispatch(std::span<const pollfd> ready) {
    const bool readied =
        std::any_of(ready.begin(), ready.end(), [](const pollfd& bus) { return bus.revents != 0; });
    if (readied || (deadline_ && LoopClock::now() >= *deadline_)) {
        bridge_.dispatch();
    }
}

} // namespace platform::linux_backend
