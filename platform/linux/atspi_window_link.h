// One window's link to the AT-SPI bridge, as the window core tells screen readers of it: the
// window added under its number while the link lives, a screen reader's click handed back.
#pragma once

#include "platform/linux/atspi_bridge.h"
#include "platform/window/window_core.h"

namespace platform::linux_backend {

class AtspiWindowLink final : public ScreenReaderLink {
  public:
    // `id` names the window to the bridge; `core` takes the screen reader's clicks.
    AtspiWindowLink(AtspiBridge& bridge, AccessibleWindowId id, WindowCore& core)
        : bridge_(bridge), id_(id) {
        bridge_.addWindow(id_, core.form(), [&core] { core.screenReaderClicked(); });
    }
    AtspiWindowLink(const AtspiWindowLink&) = delete;
    AtspiWindowLink& operator=(const AtspiWindowLink&) = delete;
    ~AtspiWindowLink() override { bridge_.removeWindow(id_); }

    AccessibleWindowId id() const { return id_; }
    // After the window's first paint (AtspiBridge::start).
    void start() { bridge_.start(); }

    void changed(const FormRenderer& renderer, const RenderState& state) override {
        bridge_.update(id_, renderer, state);
    }
    // The window's pixels to a unit of its coordinates, in 120ths (atspi_bridge.h).
    void setScale(int scale120) { bridge_.setScale(id_, scale120); }
    void focused() override { bridge_.focused(id_); }
    void deactivated() override { bridge_.deactivated(id_); }
    void availabilityChanged(bool available) override { bridge_.setAvailable(id_, available); }

  private:
    AtspiBridge& bridge_;
    AccessibleWindowId id_;
};

} // namespace platform::linux_backend
