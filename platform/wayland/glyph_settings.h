// How the glyphs of a matched font are loaded and rendered, as fontconfig's answer says (the
// settings an Xft client of the same configuration renders with): antialiasing, hinting and
// its style, subpixel order and LCD filter, synthetic emboldening, the face's size.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_LCD_FILTER_H

namespace platform::wayland_backend {

// What the display tells fontconfig of itself before a font is matched: its resolution, and the
// order of its pixels' colour parts (an FC_RGBA value).
struct DisplayFontDefaults {
    double dpi = 96.0;
    int subpixelOrder = FC_RGBA_UNKNOWN;
};

// The defaults a pattern gets where neither the request nor the configuration set them, then
// fontconfig's own (FcDefaultSubstitute).
void addDisplayDefaults(FcPattern* pattern, const DisplayFontDefaults& display);

struct GlyphSettings {
    FT_F26Dot6 xSize = 0; // the face's character size, 26.6 pixels
    FT_F26Dot6 ySize = 0;
    FT_Int32 loadFlags = FT_LOAD_DEFAULT;
    FT_Render_Mode renderMode = FT_RENDER_MODE_NORMAL;
    FT_LcdFilter lcdFilter = FT_LCD_FILTER_DEFAULT;
    bool bgr = false; // subpixels blue first
    bool embolden = false;
    FT_Matrix matrix{0x10000, 0, 0, 0x10000};
    bool transformed() const {
        return matrix.xx != 0x10000 || matrix.xy != 0 || matrix.yx != 0 || matrix.yy != 0x10000;
    }
};

// The settings of a matched pattern, for a face that is scalable or not (a bitmap face is never
// antialiased).
GlyphSettings glyphSettings(const FcPattern* match, bool scalable);

} // namespace platform::wayland_backend
