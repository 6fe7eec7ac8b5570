#include "platform/x11/xsettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::x11_backend;

namespace {

// A _XSETTINGS_SETTINGS property as a settings manager writes it, in either byte order.
class PropertyBytes {
  public:
    explicit PropertyBytes(bool bigEndian) : big_(bigEndian) {
        bytes_ = {static_cast<std::uint8_t>(big_ ? 1 : 0), 0, 0, 0};
        number(7, 4); // serial
        number(0, 4); // the count, set as settings are added
    }

    PropertyBytes& integer(const std::string& name, std::int32_t value) {
        header(0, name);
        number(static_cast<std::uint32_t>(value), 4);
        return counted();
    }
    PropertyBytes& string(const std::string& name, const std::string& value) {
        header(1, name);
        number(static_cast<std::uint32_t>(value.size()), 4);
        text(value);
        return counted();
    }
    PropertyBytes& colour(const std::string& name, XSettingColour value) {
        header(2, name);
        for (const std::uint16_t part : {value.red, value.blue, value.green, value.alpha}) {
            number(part, 2);
        }
        return counted();
    }
    PropertyBytes& ofType(std::uint8_t type, const std::string& name) {
        header(type, name);
        number(0, 4);
        return counted();
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    void number(std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (big_ ? size - 1 - i : i);
            bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    void text(const std::string& value) {
        bytes_.insert(bytes_.end(), value.begin(), value.end());
        bytes_.resize(bytes_.size() + (4 - value.size() % 4) % 4, 0xee);
    }
    void header(std::uint8_t type, const std::string& name) {
        bytes_.push_back(type);
        bytes_.push_back(0);
        number(static_cast<std::uint32_t>(name.size()), 2);
        text(name);
        number(3, 4); // serial of the last change
    }
    PropertyBytes& counted() {
        ++count_;
        const std::size_t at = 8;
        for (int i = 0; i < 4; ++i) {
            const int shift = 8 * (big_ ? 3 - i : i);
            bytes_[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(count_ >> shift);
        }
        return *this;
    }

    bool big_;
    std::uint32_t count_ = 0;
    std::vector<std::uint8_t> bytes_;
};

PropertyBytes desktop(bool bigEndian) {
    PropertyBytes property(bigEndian);
    property.integer("Xft/DPI", 147456)
        .string("Net/ThemeName", "HighContrast")
        .colour("Gtk/Colour", {0x1111, 0x2222, 0x3333, 0xffff})
        .integer("Net/CursorBlinkTime", -1)
        .string("Gtk/FontName", "");
    return property;
}

XSettings settingsOf(std::initializer_list<std::pair<const std::string, XSettingValue>> values) {
    return XSettings(values);
}

} // namespace

TEST(XSettingsProperty, ReadsEveryTypeInEitherByteOrder) {
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "most significant byte first" : "least significant byte first");
        const auto settings = parseXSettings(desktop(big).bytes());
        ASSERT_TRUE(settings);
        EXPECT_EQ(*settings,
                  (settingsOf({{"Xft/DPI", std::int32_t{147456}},
                               {"Net/ThemeName", std::string("HighContrast")},
                               {"Gtk/Colour", XSettingColour{0x1111, 0x2222, 0x3333, 0xffff}},
                               {"Net/CursorBlinkTime", std::int32_t{-1}},
                               {"Gtk/FontName", std::string()}})));
    }
    const auto none = parseXSettings(PropertyBytes(false).bytes());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(XSettingsProperty, BytesThatDoNotHoldTogetherGiveNothing) {
    // Every cut of a whole property short of its end, and an unknown type.
    const std::vector<std::uint8_t> whole = desktop(false).bytes();
    for (std::size_t length = 0; length < whole.size(); ++length) {
        ASSERT_FALSE(parseXSettings(std::span(whole).first(length))) << length << " bytes";
    }
    EXPECT_FALSE(parseXSettings(PropertyBytes(true).ofType(3, "Nuovo/Tipo").bytes()));
    // A count of settings beyond those there.
    std::vector<std::uint8_t> overcounted = PropertyBytes(false).integer("Xft/DPI", 98304).bytes();
    overcounted[8] = 2;
    EXPECT_FALSE(parseXSettings(overcounted));
}

TEST(DesktopLookFromSettings, TheDpiInWholeDotsWhereItIsSensible) {
    struct Case {
        XSettingValue value;
        std::optional<int> dpi;
    };
    const Case cases[] = {
        {std::int32_t{98304}, 96},          {std::int32_t{196608}, 192},
        {std::int32_t{147456}, 144},        {std::int32_t{98304 + 600}, 97}, // 96.6 rounds up
        {std::int32_t{-1}, std::nullopt}, // "the default" as GTK writes it
        {std::int32_t{0}, std::nullopt},    {std::int32_t{1024 * 1000}, std::nullopt},
        {std::string("192"), std::nullopt}, // the wrong type
    };
    for (const Case& c : cases) {
        const DesktopLook look = desktopLook(settingsOf({{"Xft/DPI", c.value}}));
        EXPECT_EQ(look.dpi, c.dpi);
        EXPECT_FALSE(look.highContrast);
    }
    EXPECT_EQ(desktopLook({}), DesktopLook{});
}

TEST(DesktopLookFromSettings, HighContrastThemesByName) {
    struct Case {
        const char* theme;
        std::optional<Palette> palette;
    };
    const Case cases[] = {
        {"HighContrast", darkOnLightPalette()}, {"HighContrastInverse", lightOnDarkPalette()},
        {"highcontrast", darkOnLightPalette()}, {"Adwaita-HighContrast-dark", lightOnDarkPalette()},
        {"ContrastHigh", std::nullopt},         {"Adwaita", std::nullopt},
        {"Adwaita-dark", std::nullopt},         {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        const DesktopLook look = desktopLook(settingsOf({{"Net/ThemeName", std::string(c.theme)}}));
        EXPECT_EQ(look.highContrast, c.palette);
        EXPECT_FALSE(look.dpi);
    }
    EXPECT_FALSE(desktopLook(settingsOf({{"Net/ThemeName", std::int32_t{1}}})).highContrast);
}
