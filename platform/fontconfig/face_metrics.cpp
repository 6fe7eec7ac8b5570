#include "platform/fontconfig/face_metrics.h"

#include <cmath>

#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

namespace platform::fontconfig {

std::optional<double> unhintedAdvance(FT_Face face, FT_UInt glyph) {
    FT_Fixed linear = 0;
    if (face == nullptr || FT_Get_Advance(face, glyph, FT_LOAD_NO_HINTING, &linear) != 0) {
        return std::nullopt;
    }
    return static_cast<double>(linear) / 65536.0;
}

std::optional<FontMetrics> windowsMetrics(FT_Face face) {
    if (face == nullptr || face->size == nullptr || face->units_per_EM == 0) {
        return std::nullopt;
    }
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 == nullptr || os2->version == 0xFFFF || os2->usWinAscent == 0) {
        return std::nullopt;
    }
    const double scale =
        static_cast<double>(face->size->metrics.y_ppem) / static_cast<double>(face->units_per_EM);
    return FontMetrics{static_cast<int>(std::lround(os2->usWinAscent * scale)),
                       static_cast<int>(std::lround(os2->usWinDescent * scale))};
}

} // namespace platform::fontconfig
