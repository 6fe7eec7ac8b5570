#include "platform/wayland/freetype_fonts.h"

#include "platform/fontconfig/face_metrics.h"
#include "platform/runtime/runtime_error.h"

#include <cstdint>
#include <cstring>
#include <fontconfig/fcfreetype.h>
#include FT_SIZES_H
#include FT_SYNTHESIS_H

namespace platform::wayland_backend {

namespace {

// A glyph's bitmap row by row, from the top, whichever way FreeType stores it.
const unsigned char* bitmapRow(const FT_Bitmap& bitmap, unsigned row) {
    const int pitch = bitmap.pitch;
    if (pitch >= 0) {
        return bitmap.buffer + static_cast<std::ptrdiff_t>(row) * pitch;
    }
    return bitmap.buffer + static_cast<std::ptrdiff_t>(bitmap.rows - 1 - row) * -pitch;
}

bool bitSet(const unsigned char* row, unsigned x) {
    return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
}

// The rendered glyph as an image of the font's mask format.
pixman_image_t* glyphImage(const FT_Bitmap& bitmap, pixman_format_code_t format, bool bgr) {
    const bool lcd = bitmap.pixel_mode == FT_PIXEL_MODE_LCD;
    const bool lcdVertical = bitmap.pixel_mode == FT_PIXEL_MODE_LCD_V;
    const int width = static_cast<int>(lcd ? bitmap.width / 3 : bitmap.width);
    const int height = static_cast<int>(lcdVertical ? bitmap.rows / 3 : bitmap.rows);
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    pixman_image_t* image = pixman_image_create_bits(format, width, height, nullptr, 0);
    if (image == nullptr) {
        return nullptr;
    }
    auto* data = reinterpret_cast<unsigned char*>(pixman_image_get_data(image));
    const int stride = pixman_image_get_stride(image);
    for (int y = 0; y < height; ++y) {
        unsigned char* out = data + static_cast<std::ptrdiff_t>(y) * stride;
        auto* out32 = reinterpret_cast<std::uint32_t*>(out);
        const unsigned sourceRow = static_cast<unsigned>(lcdVertical ? y * 3 : y);
        const unsigned char* in = bitmapRow(bitmap, sourceRow);
        for (int x = 0; x < width; ++x) {
            const auto ux = static_cast<unsigned>(x);
            switch (bitmap.pixel_mode) {
            case FT_PIXEL_MODE_MONO:
                if (!bitSet(in, ux)) {
                    break;
                }
                if (format == PIXMAN_a1) {
                    // pixman's bits run from the low bit of each 32-bit word up.
                    out32[ux >> 5] |= std::uint32_t{1} << (ux & 31);
                } else if (format == PIXMAN_a8) {
                    out[ux] = 0xFF;
                } else {
                    out32[ux] = 0xFFFFFFFFu;
                }
                break;
            case FT_PIXEL_MODE_GRAY:
                if (format == PIXMAN_a8) {
                    out[ux] = in[ux];
                } else if (format == PIXMAN_a1) {
                    if (in[ux] >= 0x80) {
                        out32[ux >> 5] |= std::uint32_t{1} << (ux & 31);
                    }
                } else {
                    const std::uint32_t grey = in[ux];
                    out32[ux] = grey * 0x01010101u;
                }
                break;
            case FT_PIXEL_MODE_LCD:
            case FT_PIXEL_MODE_LCD_V: {
                const auto step = lcd ? 1 : bitmap.pitch;
                const unsigned char* part = lcd ? in + 3 * ux : in + ux;
                const std::uint32_t first = part[0];
                const std::uint32_t green = part[step];
                const std::uint32_t last = part[2 * step];
                const std::uint32_t red = bgr ? last : first;
                const std::uint32_t blue = bgr ? first : last;
                out32[ux] = green << 24 | red << 16 | green << 8 | blue;
                break;
            }
            default:
                break;
            }
        }
    }
    return image;
}

// Makes the face of `font` work at the font's size and transformation.
void activate(FreeTypeFont& font) {
    FT_Activate_Size(font.size);
    FT_Matrix matrix = font.settings.matrix;
    FT_Set_Transform(font.face, font.settings.transformed() ? &matrix : nullptr, nullptr);
}

} // namespace

FreeTypeFonts::FreeTypeFonts(DisplayFontDefaults display)
    : display_(display),
      // libdecor's frame, where it draws one, writes its title through pango and fontconfig.
      resolver_(
          "wayland", [display](FcPattern* pattern) { addDisplayDefaults(pattern, display); },
          fontconfig::FontResolver::OtherUsers::Some) {
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
    }
    glyphCache_ = pixman_glyph_cache_create();
}

FreeTypeFonts::~FreeTypeFonts() {
    if (glyphCache_ != nullptr) {
        pixman_glyph_cache_destroy(glyphCache_);
    }
    for (auto& entry : fonts_) {
        if (entry.second->characters != nullptr) {
            FcCharSetDestroy(entry.second->characters);
        }
    }
    fonts_.clear();
    for (auto& entry : faces_) {
        FT_Done_Face(entry.second); // and its sizes
    }
    if (library_ != nullptr) {
        FT_Done_FreeType(library_);
    }
}

FT_Face FreeTypeFonts::face(const char* file, int index) {
    const auto key = std::make_pair(std::string(file), index);
    if (const auto it = faces_.find(key); it != faces_.end()) {
        return it->second;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file, index, &face) != 0) {
        return nullptr;
    }
    faces_.emplace(key, face);
    return face;
}

std::unique_ptr<FreeTypeFont> FreeTypeFonts::open(FcPattern* matched) {
    FcChar8* file = nullptr;
    int index = 0;
    if (library_ == nullptr || matched == nullptr ||
        FcPatternGetString(matched, FC_FILE, 0, &file) != FcResultMatch) {
        return nullptr;
    }
    FcPatternGetInteger(matched, FC_INDEX, 0, &index);
    FT_Face face = this->face(reinterpret_cast<const char*>(file), index);
    FT_Size sized = nullptr;
    if (face == nullptr || FT_New_Size(face, &sized) != 0) {
        return nullptr;
    }
    auto font = std::make_unique<FreeTypeFont>();
    font->face = face;
    font->size = sized;
    font->settings = glyphSettings(matched, FT_IS_SCALABLE(face));
    const GlyphSettings& settings = font->settings;
    activate(*font);
    bool set = FT_Set_Char_Size(face, settings.xSize, settings.ySize, 0, 0) == 0;
    if (!set && face->num_fixed_sizes > 0) {
        set = FT_Select_Size(face, 0) == 0;
    }
    if (!set) {
        FT_Done_Size(sized);
        return nullptr;
    }
    switch (settings.renderMode) {
    case FT_RENDER_MODE_MONO:
        font->maskFormat = PIXMAN_a1;
        break;
    case FT_RENDER_MODE_LCD:
    case FT_RENDER_MODE_LCD_V:
        font->maskFormat = PIXMAN_a8r8g8b8;
        break;
    default:
        font->maskFormat = PIXMAN_a8;
        break;
    }
    FcCharSet* characters = nullptr;
    font->characters = FcPatternGetCharSet(matched, FC_CHARSET, 0, &characters) == FcResultMatch
                           ? FcCharSetCopy(characters)
                           : FcFreeTypeCharSet(face, nullptr);
    // The face's own line when it has no Windows metrics, whole pixels down from its size.
    const FT_Size_Metrics& size = face->size->metrics;
    const FontMetrics own{static_cast<int>(size.ascender >> 6),
                          static_cast<int>(-(size.descender >> 6))};
    font->metrics = fontconfig::windowsMetrics(face).value_or(own);
    return font;
}

FreeTypeFont& FreeTypeFonts::font(const FontRequest& request) {
    const Key key{std::u16string(request.family), request.pixelSize, request.weight,
                  request.italic};
    if (const auto it = fonts_.find(key); it != fonts_.end()) {
        return *it->second;
    }
    auto openMatch = [this](FcPattern* matched) {
        std::unique_ptr<FreeTypeFont> opened = open(matched);
        if (matched != nullptr) {
            FcPatternDestroy(matched);
        }
        return opened;
    };
    std::unique_ptr<FreeTypeFont> opened = openMatch(resolver_.match(request));
    if (!opened && resolver_.lastWasKept()) {
        resolver_.distrust(); // its file is gone: fontconfig decides again
        opened = openMatch(resolver_.match(request));
    }
    if (!opened) {
        opened = openMatch(resolver_.matchName("sans"));
    }
    if (!opened) {
        // No font at all: an error of the caller's step, and no null font kept.
        raiseError(error_number::OutOfMemory);
    }
    return *fonts_.emplace(key, std::move(opened)).first->second;
}

FT_UInt FreeTypeFonts::glyphIndex(const FreeTypeFont& font, char32_t character) const {
    if (font.characters == nullptr ||
        !FcCharSetHasChar(font.characters, static_cast<FcChar32>(character))) {
        return 0;
    }
    return FcFreeTypeCharIndex(font.face, static_cast<FcChar32>(character));
}

double FreeTypeFonts::advance(FreeTypeFont& font, char32_t character) {
    if (const auto it = font.advances.find(character); it != font.advances.end()) {
        return it->second;
    }
    const FT_UInt index = glyphIndex(font, character);
    activate(font);
    double pixels = 0.0;
    if (const auto unhinted = fontconfig::unhintedAdvance(font.face, index)) {
        pixels = *unhinted;
    } else if (FT_Load_Glyph(font.face, index, font.settings.loadFlags) == 0) {
        pixels = static_cast<double>((font.face->glyph->advance.x + 32) >> 6);
    }
    font.advances.emplace(character, pixels);
    return pixels;
}

pixman_image_t* FreeTypeFonts::render(FreeTypeFont& font, FT_UInt index, int* originX,
                                      int* originY) {
    const GlyphSettings& settings = font.settings;
    activate(font);
    FT_Library_SetLcdFilter(library_, settings.lcdFilter);
    FT_Error error = FT_Load_Glyph(font.face, index, settings.loadFlags);
    if (error != 0 && (settings.loadFlags & FT_LOAD_NO_BITMAP) != 0) {
        // A glyph with no outline: its bitmap, rather than nothing.
        error = FT_Load_Glyph(font.face, index, settings.loadFlags & ~FT_LOAD_NO_BITMAP);
    }
    FT_GlyphSlot slot = font.face->glyph;
    if (error == 0 && settings.embolden) {
        FT_GlyphSlot_Embolden(slot);
    }
    if (error == 0 && slot->format != FT_GLYPH_FORMAT_BITMAP) {
        error = FT_Render_Glyph(slot, settings.renderMode);
    }
    FT_Library_SetLcdFilter(library_, FT_LCD_FILTER_NONE);
    if (error != 0) {
        return nullptr;
    }
    *originX = -slot->bitmap_left;
    *originY = slot->bitmap_top;
    return glyphImage(slot->bitmap, font.maskFormat, settings.bgr);
}

const void* FreeTypeFonts::glyph(FreeTypeFont& font, FT_UInt index) {
    // The cache knows a glyph by its font and its index; 0 is no key, so the index is counted
    // from 1.
    void* glyphKey = reinterpret_cast<void*>(static_cast<std::uintptr_t>(index) + 1);
    if (const void* cached = pixman_glyph_cache_lookup(glyphCache_, &font, glyphKey)) {
        return cached;
    }
    if (font.blankGlyphs.count(index) != 0) {
        return nullptr;
    }
    int originX = 0;
    int originY = 0;
    pixman_image_t* image = render(font, index, &originX, &originY);
    if (image == nullptr) {
        font.blankGlyphs.insert(index);
        return nullptr;
    }
    const void* inserted =
        pixman_glyph_cache_insert(glyphCache_, &font, glyphKey, originX, originY, image);
    pixman_image_unref(image);
    return inserted;
}

} // namespace platform::wayland_backend
