#include "platform/x11/xft_fonts.h"

#include "platform/fontconfig/face_metrics.h"
#include "platform/fontconfig/font_pattern.h"
#include "platform/runtime/runtime_error.h"

namespace platform::linux_backend {

XftFontCache::XftFontCache(Display* display, int screen)
    : display_(display), screen_(screen), resolver_("x11", [display, screen](FcPattern* pattern) {
          XftDefaultSubstitute(display, screen, pattern);
      }) {}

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
    XftFont* opened = open(resolver_.match(request));
    if (opened == nullptr && resolver_.lastWasKept()) {
        resolver_.distrust(); // its file is gone: fontconfig decides again
        opened = open(resolver_.match(request));
    }
    if (opened == nullptr) {
        opened = open(resolver_.matchName("sans"));
    }
    if (opened == nullptr) {
        // No font at all: an error of the caller's step, and no null font kept.
        raiseError(error_number::OutOfMemory);
    }
    fonts_.emplace(key, opened);
    return opened;
}

XftFont* XftFontCache::open(FcPattern* match) {
    if (match == nullptr) {
        return nullptr;
    }
    XftFont* opened = XftFontOpenPattern(display_, match); // takes the pattern when it opens
    if (opened == nullptr) {
        FcPatternDestroy(match);
    }
    return opened;
}

double XftFontCache::advance(XftFont* font, char32_t character) {
    const auto key = std::make_pair(font, character);
    if (const auto it = advances_.find(key); it != advances_.end()) {
        return it->second;
    }
    const FT_UInt glyph = XftCharIndex(display_, font, character);
    std::optional<double> pixels;
    if (FT_Face face = XftLockFace(font); face != nullptr) {
        pixels = fontconfig::unhintedAdvance(face, glyph);
        XftUnlockFace(font);
    }
    if (!pixels) {
        XGlyphInfo extents{};
        XftGlyphExtents(display_, font, &glyph, 1, &extents);
        pixels = extents.xOff;
    }
    advances_.emplace(key, *pixels);
    return *pixels;
}

FontMetrics XftFontCache::metrics(XftFont* font) {
    if (const auto it = metrics_.find(font); it != metrics_.end()) {
        return it->second;
    }
    FontMetrics result{font->ascent, font->descent};
    if (FT_Face face = XftLockFace(font); face != nullptr) {
        result = fontconfig::windowsMetrics(face).value_or(result);
        XftUnlockFace(font);
    }
    metrics_.emplace(font, result);
    return result;
}

} // namespace platform::linux_backend
