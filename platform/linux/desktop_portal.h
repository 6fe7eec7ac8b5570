// The desktop's settings as a Wayland client reads them: the XDG desktop portal's Settings
// interface (org.freedesktop.portal.Settings) on the session bus, read once at start (ReadAll)
// and followed through its SettingChanged signal. What the program takes from them is what the
// X program takes from XSETTINGS: high contrast and the DPI's factor (the desktop's text
// scaling). With no session bus, or no portal on it, the design stands.
//
// The portal is another program: what it sends is bounded (so many settings, so long a text)
// and a value of another type than the setting's is ignored. Only the portal's own signals are
// followed. No call waits for the bus; the run loop does (the reader is one of its sources).
#pragma once

#include "platform/drawing/palette.h"
#include "platform/linux/run_loop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace platform::linux_backend {

// A setting's value as the portal gives it (the types the program reads).
using PortalValue = std::variant<bool, std::uint32_t, std::int32_t, double, std::string>;
// The settings by namespace and key.
using PortalSettings = std::map<std::pair<std::string, std::string>, PortalValue>;

// What the program follows of the desktop's settings.
struct DesktopPreferences {
    std::optional<Palette> highContrast;
    int textScale1000 = 1000; // the DPI's factor, in thousandths

    friend bool operator==(const DesktopPreferences&, const DesktopPreferences&) = default;
};

// High contrast where any of these says so: org.freedesktop.appearance `contrast` 1, GNOME's
// org.gnome.desktop.a11y.interface `high-contrast`, or a high-contrast theme's name (GNOME's
// org.gnome.desktop.interface `gtk-theme`, KDE's org.kde.kdeglobals.General `ColorScheme`;
// palette.h). Light on dark where the theme's name says so or org.freedesktop.appearance
// `color-scheme` is 1 (dark preferred). The factor is org.gnome.desktop.interface
// `text-scaling-factor`, from 0.5 to 3; outside that, or of another type, none.
DesktopPreferences desktopPreferences(const PortalSettings& settings);

class DesktopPortal final : public EventSource {
  public:
    // `changed` is called from the loop when the preferences change after the first answer.
    explicit DesktopPortal(std::function<void()> changed);
    ~DesktopPortal() override;
    DesktopPortal(const DesktopPortal&) = delete;
    DesktopPortal& operator=(const DesktopPortal&) = delete;

    // Asks the portal, where a session bus is there; answered() at once where none is.
    void start();
    // The first answer has come, or none will (no bus, no portal, an error, the timeout).
    bool answered() const;
    const DesktopPreferences& preferences() const { return preferences_; }

    void watch(std::vector<pollfd>& descriptors,
               std::optional<LoopClock::time_point>& deadline) override;
    void dispatch(std::span<const pollfd> ready) override;

    struct State;

  private:
    void update();

    std::function<void()> changed_;
    std::unique_ptr<State> state_;
    DesktopPreferences preferences_;
};

} // namespace platform::linux_backend
