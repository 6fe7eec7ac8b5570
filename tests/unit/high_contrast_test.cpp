#include "platform/window/high_contrast.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(HighContrastSwitch, TurnsHighContrastOnOnlyWhenSetToOne) {
    const struct {
        const char* value;
        bool on;
    } cases[] = {{nullptr, false}, {"", false},   {"0", false}, {"yes", false},
                 {"10", false},    {" 1", false}, {"1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        const std::optional<Palette> chosen = chooseHighContrast(c.value, std::nullopt);
        EXPECT_EQ(chosen.has_value(), c.on);
        if (c.on) {
            EXPECT_EQ(*chosen, darkOnLightPalette());
        }
    }
}

TEST(HighContrastSwitch, KeepsTheDesktopsOwnPaletteWhetherSetOrNot) {
    // The user's colours from the desktop stand: the switch only turns high contrast on.
    for (const char* value : {static_cast<const char*>(nullptr), "0", "1"}) {
        EXPECT_EQ(chooseHighContrast(value, lightOnDarkPalette()), lightOnDarkPalette());
    }
}

} // namespace
} // namespace platform
