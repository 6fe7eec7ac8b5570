// The fonts of the Wayland back end's canvas: matched through fontconfig as the X back end
// matches them, opened with FreeType, and their glyphs rendered once, as fontconfig says, into a
// pixman glyph cache that every canvas of the program draws from.
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/fontconfig/font_resolver.h"
#include "platform/wayland/glyph_settings.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include <pixman.h>

namespace platform::wayland_backend {

// One opened face at one size, with what has been worked out of it. The fonts of one file share
// its face, each with a size of its own (as Xft shares them).
struct FreeTypeFont {
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    // The characters it has, as fontconfig counts them: a character outside has the missing
    // glyph, whatever the face's own table says.
    FcCharSet* characters = nullptr;
    GlyphSettings settings;
    FontMetrics metrics;
    // The format its glyphs are kept and combined in: a8 (greyscale), a1 (no antialiasing) or
    // a8r8g8b8 (one coverage for each subpixel).
    pixman_format_code_t maskFormat = PIXMAN_a8;
    std::map<char32_t, double> advances;
    std::set<FT_UInt> blankGlyphs; // rendered, and nothing to draw
};

class FreeTypeFonts {
  public:
    explicit FreeTypeFonts(DisplayFontDefaults display = {});
    ~FreeTypeFonts();
    FreeTypeFonts(const FreeTypeFonts&) = delete;
    FreeTypeFonts& operator=(const FreeTypeFonts&) = delete;

    // Never fails to give a font: when nothing matches, the default sans font stands in; when
    // not even that opens, raises run-time error 7.
    FreeTypeFont& font(const FontRequest& request);
    // The glyph of a character (0, the missing glyph, for one the font has not).
    FT_UInt glyphIndex(const FreeTypeFont& font, char32_t character) const;
    // A character's advance in pixels, unhinted, as the X back end measures it.
    double advance(FreeTypeFont& font, char32_t character);

    // The glyph cache, and a glyph of a font in it: rendered at its first use. Null for a glyph
    // that draws nothing. Only between freeze() and thaw() of the cache.
    pixman_glyph_cache_t* glyphCache() const { return glyphCache_; }
    const void* glyph(FreeTypeFont& font, FT_UInt index);
    // The window is on screen: the fonts matched for it are kept for the next start.
    void keep() { resolver_.keep(); }

  private:
    using Key = std::tuple<std::u16string, int, int, bool>;
    // The face of a matched pattern, or null when its file does not open.
    std::unique_ptr<FreeTypeFont> open(FcPattern* match);
    pixman_image_t* render(FreeTypeFont& font, FT_UInt index, int* originX, int* originY);
    // The face of a font file, opened at its first use; null when it does not open.
    FT_Face face(const char* file, int index);

    DisplayFontDefaults display_;
    fontconfig::FontResolver resolver_;
    FT_Library library_ = nullptr;
    pixman_glyph_cache_t* glyphCache_ = nullptr;
    std::map<Key, std::unique_ptr<FreeTypeFont>> fonts_;
    std::map<std::pair<std::string, int>, FT_Face> faces_;
};

} // namespace platform::wayland_backend
