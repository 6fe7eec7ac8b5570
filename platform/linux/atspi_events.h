// The screen-reader bridge (atspi_bridge.h) as a source of the run loop: its buses' descriptors
// and timeout, and its dispatch when one of them is ready or the timeout has come.
#pragma once

#include "platform/linux/atspi_bridge.h"
#include "platform/linux/run_loop.h"

namespace platform::linux_backend {

class AtspiEventSource : public EventSource {
  public:
    explicit AtspiEventSource(AtspiBridge& bridge) : bridge_(bridge) {}

    void watch(std::vector<pollfd>& descriptors,
               std::optional<LoopClock::time_point>& deadline) override;
    void dispatch(std::span<const pollfd> ready) override;

  private:
    AtspiBridge& bridge_;
    std::optional<LoopClock::time_point> deadline_;
};

} // namespace platform::linux_backend
