#include "platform/window/high_contrast.h"

#include <cstdlib>
#include <cstring>

namespace platform {

std::optional<Palette> chooseHighContrast(const char* switchValue,
                                          const std::optional<Palette>& desktop) {
    if (desktop || switchValue == nullptr || std::strcmp(switchValue, "1") != 0) {
        return desktop;
    }
    return darkOnLightPalette();
}

std::optional<Palette> chooseHighContrast(const std::optional<Palette>& desktop) {
    return chooseHighContrast(std::getenv("PRAVELON_HIGH_CONTRAST"), desktop);
}

} // namespace platform
