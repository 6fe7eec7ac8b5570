#include "platform/x11/xsettings.h"

#include "platform/drawing/dpi_range.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform::x11_backend {

namespace {

constexpr std::uint8_t MostSignificantFirst = 1;
constexpr std::uint8_t IntegerSetting = 0;
constexpr std::uint8_t StringSetting = 1;
constexpr std::uint8_t ColourSetting = 2;

// Reads the property's fields in its byte order; once past the end, every read fails.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    void setBigEndian(bool big) { big_ = big; }

    std::uint32_t number(std::size_t size) {
        if (!take(size)) {
            return 0;
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t at = big_ ? i : size - 1 - i;
            value = (value << 8) | bytes_[position_ - size + at];
        }
        return value;
    }
    std::string text(std::size_t length) {
        if (!take(length)) {
            return {};
        }
        const auto* start = bytes_.data() + position_ - length;
        std::string result(reinterpret_cast<const char*>(start), length);
        skip((4 - length % 4) % 4); // padded to a multiple of four
        return result;
    }
    void skip(std::size_t count) { take(count); }

  private:
    bool take(std::size_t count) {
        if (!ok_ || bytes_.size() - position_ < count) {
            ok_ = false;
            return false;
        }
        position_ += count;
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool big_ = false;
    bool ok_ = true;
};

} // namespace

std::optional<XSettings> parseXSettings(std::span<const std::uint8_t> bytes) {
    Reader reader(bytes);
    reader.setBigEndian(reader.number(1) == MostSignificantFirst);
    reader.skip(3);
    reader.number(4); // the serial
    const std::uint32_t count = reader.number(4);
    XSettings settings;
    for (std::uint32_t i = 0; i < count && reader.ok(); ++i) {
        const std::uint32_t type = reader.number(1);
        reader.skip(1);
        const std::string name = reader.text(reader.number(2));
        reader.number(4); // the serial of its last change
        switch (type) {
        case IntegerSetting:
            settings[name] = static_cast<std::int32_t>(reader.number(4));
            break;
        case StringSetting:
            settings[name] = reader.text(reader.number(4));
            break;
        case ColourSetting: {
            XSettingColour colour;
            colour.red = static_cast<std::uint16_t>(reader.number(2));
            colour.blue = static_cast<std::uint16_t>(reader.number(2));
            colour.green = static_cast<std::uint16_t>(reader.number(2));
            colour.alpha = static_cast<std::uint16_t>(reader.number(2));
            settings[name] = colour;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    if (!reader.ok()) {
        return std::nullopt;
    }
    return settings;
}

DesktopLook desktopLook(const XSettings& settings) {
    DesktopLook look;
    if (const auto dpi = settings.find("Xft/DPI"); dpi != settings.end()) {
        if (const auto* value = std::get_if<std::int32_t>(&dpi->second)) {
            const long whole = std::lround(*value / 1024.0);
            if (isDpiInRange(whole)) {
                look.dpi = static_cast<int>(whole);
            }
        }
    }
    if (const auto theme = settings.find("Net/ThemeName"); theme != settings.end()) {
        if (const auto* name = std::get_if<std::string>(&theme->second)) {
            look.highContrast = highContrastTheme(*name);
        }
    }
    return look;
}

} // namespace platform::x11_backend
