#include "platform/linux/xft_fonts.h"

#include "platform/linux/font_pattern.h"
#include "platform/runtime/runtime_error.h"

#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

namespace platform::linux_backend {

XftFontCache::~XftFontCache() {
    for (auto& entry : fonts_) {
        XftFontClose(display_, entry.second);
    }
}

XftFont* XftFontCache::font(const FontRequest& request) {
    const Key key{std::u16string(request.family), request.pixelSize, request.weight,
                  request.italic};
    if (const auto it = fonts_.find(key); it != fonts_.end()) {
        return it->second;
    }
    FcPattern* pattern = createFontPattern(request);
    FcResult result = FcResultNoMatch;
    FcPattern* match = XftFontMatch(display_, screen_, pattern, &result);
    FcPatternDestroy(pattern);
    XftFont* opened = match != nullptr ? XftFontOpenPattern(display_, match) : nullptr;
    if (opened == nullptr) {
        if (match != nullptr) {
            FcPatternDestroy(match);
        }
        opened = XftFontOpenName(display_, screen_, "sans");
    }
    if (opened == nullptr) {
        // No font at all: an error of the caller's step, and no null font kept.
        raiseError(error_number::OutOfMemory);
    }
    fonts_.emplace(key, opened);
    return opened;
}

double XftFontCache::advance(XftFont* font, char32_t character) {
    const auto key = std::make_pair(font, character);
    if (const auto it = advances_.find(key); it != advances_.end()) {
        return it->second;
    }
    double pixels = 0.0;
    const FT_UInt glyph = XftCharIndex(display_, font, character);
    FT_Face face = XftLockFace(font);
    FT_Fixed linear = 0;
    if (face != nullptr && FT_Get_Advance(face, glyph, FT_LOAD_NO_HINTING, &linear) == 0) {
        pixels = static_cast<double>(linear) / 65536.0;
    } else {
        XGlyphInfo extents{};
        XftGlyphExtents(display_, font, &glyph, 1, &extents);
        pixels = extents.xOff;
    }
    if (face != nullptr) {
        XftUnlockFace(font);
    }
    advances_.emplace(key, pixels);
    return pixels;
}

FontMetrics XftFontCache::metrics(XftFont* font) {
    if (const auto it = metrics_.find(font); it != metrics_.end()) {
        return it->second;
    }
    FontMetrics result{font->ascent, font->descent};
    if (FT_Face face = XftLockFace(font); face != nullptr) {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 != nullptr && os2->version != 0xFFFF && face->units_per_EM > 0 &&
            os2->usWinAscent > 0) {
            const double scale = static_cast<double>(face->size->metrics.y_ppem) /
                                 static_cast<double>(face->units_per_EM);
            result.ascent = static_cast<int>(std::lround(os2->usWinAscent * scale));
            result.descent = static_cast<int>(std::lround(os2->usWinDescent * scale));
        }
        XftUnlockFace(font);
    }
    metrics_.emplace(font, result);
    return result;
}

} // namespace platform::linux_backend
