#include "platform/windows/system_colours.h"

namespace platform::windows {

namespace {

const SystemColours systemsOwn;
const SystemColours* inUse = &systemsOwn;

Rgb rgbOf(COLORREF colour) {
    return Rgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

} // namespace

bool SystemColours::highContrastOn() const {
    HIGHCONTRASTW highContrast{};
    highContrast.cbSize = sizeof(highContrast);
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(highContrast), &highContrast, 0) &&
           (highContrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

COLORREF SystemColours::colour(int index) const {
    return GetSysColor(index);
}

const SystemColours& systemColours() {
    return *inUse;
}

void useSystemColours(const SystemColours* colours) {
    inUse = colours != nullptr ? colours : &systemsOwn;
}

std::optional<Palette> highContrastPalette(const SystemColours& colours) {
    if (!colours.highContrastOn()) {
        return std::nullopt;
    }
    const auto of = [&colours](int index) { return rgbOf(colours.colour(index)); };
    return Palette{of(COLOR_WINDOWTEXT), of(COLOR_WINDOW),      of(COLOR_BTNFACE),
                   of(COLOR_BTNTEXT),    of(COLOR_3DHIGHLIGHT), of(COLOR_3DLIGHT),
                   of(COLOR_3DSHADOW),   of(COLOR_3DDKSHADOW)};
}

} // namespace platform::windows
