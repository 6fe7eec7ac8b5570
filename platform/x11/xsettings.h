// The desktop's settings as the XSETTINGS manager publishes them (the _XSETTINGS_SETTINGS
// property of the selection owner), read from the property's bytes, and what the program takes
// from them: the DPI (Xft/DPI, in 1024ths) and whether the theme is a high-contrast one
// (Net/ThemeName).
#pragma once

#include "platform/drawing/palette.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace platform::x11_backend {

struct XSettingColour {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
    std::uint16_t alpha = 0;
    friend bool operator==(const XSettingColour&, const XSettingColour&) = default;
};

using XSettingValue = std::variant<std::int32_t, std::string, XSettingColour>;
using XSettings = std::map<std::string, XSettingValue>;

// The settings in the property's bytes, in either byte order; none where the bytes do not hold
// together (cut short, an unknown type, a name or string past the end). A setting named twice
// keeps its last value.
std::optional<XSettings> parseXSettings(std::span<const std::uint8_t> bytes);

// What the program follows of the desktop's settings.
struct DesktopLook {
    std::optional<int> dpi;              // Xft/DPI, rounded to a whole DPI, where it is sensible
    std::optional<Palette> highContrast; // where the theme is a high-contrast one

    friend bool operator==(const DesktopLook&, const DesktopLook&) = default;
};

// Net/ThemeName naming a high-contrast theme ("HighContrast", "HighContrastInverse", any name
// with HighContrast in it, in any case) gives its palette: light on dark where the name says
// inverse, else dark on light. Xft/DPI from 48 to 480 DPI gives the DPI; other values none.
DesktopLook desktopLook(const XSettings& settings);

} // namespace platform::x11_backend
