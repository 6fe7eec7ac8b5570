#include "platform/wayland/glyph_settings.h"

namespace platform::wayland_backend {

namespace {

bool boolOf(const FcPattern* pattern, const char* object, bool fallback) {
    FcBool value = FcFalse;
    return FcPatternGetBool(pattern, object, 0, &value) == FcResultMatch ? value != FcFalse
                                                                         : fallback;
}

int integerOf(const FcPattern* pattern, const char* object, int fallback) {
    int value = 0;
    return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

double doubleOf(const FcPattern* pattern, const char* object, double fallback) {
    double value = 0.0;
    return FcPatternGetDouble(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

void addBoolIfMissing(FcPattern* pattern, const char* object, bool value) {
    FcValue present;
    if (FcPatternGet(pattern, object, 0, &present) == FcResultNoMatch) {
        FcPatternAddBool(pattern, object, value ? FcTrue : FcFalse);
    }
}

void addIntegerIfMissing(FcPattern* pattern, const char* object, int value) {
    FcValue present;
    if (FcPatternGet(pattern, object, 0, &present) == FcResultNoMatch) {
        FcPatternAddInteger(pattern, object, value);
    }
}

void addDoubleIfMissing(FcPattern* pattern, const char* object, double value) {
    FcValue present;
    if (FcPatternGet(pattern, object, 0, &present) == FcResultNoMatch) {
        FcPatternAddDouble(pattern, object, value);
    }
}

} // namespace

void addDisplayDefaults(FcPattern* pattern, const DisplayFontDefaults& display) {
    addBoolIfMissing(pattern, FC_ANTIALIAS, true);
    addBoolIfMissing(pattern, FC_EMBOLDEN, false);
    addBoolIfMissing(pattern, FC_HINTING, true);
    addIntegerIfMissing(pattern, FC_HINT_STYLE, FC_HINT_FULL);
    addBoolIfMissing(pattern, FC_AUTOHINT, false);
    addIntegerIfMissing(pattern, FC_RGBA, display.subpixelOrder);
    addIntegerIfMissing(pattern, FC_LCD_FILTER, FC_LCD_DEFAULT);
    addBoolIfMissing(pattern, FC_MINSPACE, false);
    addDoubleIfMissing(pattern, FC_DPI, display.dpi);
    addDoubleIfMissing(pattern, FC_SCALE, 1.0);
    FcDefaultSubstitute(pattern);
}

GlyphSettings glyphSettings(const FcPattern* match, bool scalable) {
    GlyphSettings settings;
    const double pixelSize = doubleOf(match, FC_PIXEL_SIZE, 0.0);
    const double aspect = doubleOf(match, FC_ASPECT, 1.0);
    settings.ySize = static_cast<FT_F26Dot6>(pixelSize * 64.0);
    settings.xSize = static_cast<FT_F26Dot6>(pixelSize * aspect * 64.0);

    FcMatrix* matrix = nullptr;
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix != nullptr) {
        settings.matrix = {static_cast<FT_Fixed>(0x10000L * matrix->xx),
                           static_cast<FT_Fixed>(0x10000L * matrix->xy),
                           static_cast<FT_Fixed>(0x10000L * matrix->yx),
                           static_cast<FT_Fixed>(0x10000L * matrix->yy)};
    }

    // A face of bitmaps only is drawn as it is, without antialiasing.
    const bool antialias = boolOf(match, FC_ANTIALIAS, true) && scalable;
    const int rgba = integerOf(match, FC_RGBA, FC_RGBA_UNKNOWN);
    const int hintStyle = integerOf(match, FC_HINT_STYLE, FC_HINT_FULL);
    settings.lcdFilter = static_cast<FT_LcdFilter>(integerOf(match, FC_LCD_FILTER, FC_LCD_DEFAULT));
    settings.embolden = boolOf(match, FC_EMBOLDEN, false);
    settings.bgr = rgba == FC_RGBA_BGR || rgba == FC_RGBA_VBGR;

    FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_COLOR;
    // Embedded bitmaps only where asked for, and never under a transformation.
    if ((!boolOf(match, FC_EMBEDDED_BITMAP, false) && antialias) || settings.transformed()) {
        flags |= FT_LOAD_NO_BITMAP;
    }
    if (!boolOf(match, FC_HINTING, true) || hintStyle == FC_HINT_NONE) {
        flags |= FT_LOAD_NO_HINTING;
    }
    if (antialias) {
        if (hintStyle > FC_HINT_NONE && hintStyle < FC_HINT_FULL) {
            flags |= FT_LOAD_TARGET_LIGHT;
        } else if (rgba == FC_RGBA_RGB || rgba == FC_RGBA_BGR) {
            flags |= FT_LOAD_TARGET_LCD;
        } else if (rgba == FC_RGBA_VRGB || rgba == FC_RGBA_VBGR) {
            flags |= FT_LOAD_TARGET_LCD_V;
        }
    } else {
        flags |= FT_LOAD_TARGET_MONO;
    }
    if (boolOf(match, FC_VERTICAL_LAYOUT, false)) {
        flags |= FT_LOAD_VERTICAL_LAYOUT;
    }
    if (boolOf(match, FC_AUTOHINT, false)) {
        flags |= FT_LOAD_FORCE_AUTOHINT;
    }
    if (!boolOf(match, FC_GLOBAL_ADVANCE, true)) {
        flags |= FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
    }
    settings.loadFlags = flags;

    if (!antialias) {
        settings.renderMode = FT_RENDER_MODE_MONO;
    } else if (rgba == FC_RGBA_RGB || rgba == FC_RGBA_BGR) {
        settings.renderMode = FT_RENDER_MODE_LCD;
    } else if (rgba == FC_RGBA_VRGB || rgba == FC_RGBA_VBGR) {
        settings.renderMode = FT_RENDER_MODE_LCD_V;
    } else {
        settings.renderMode = FT_RENDER_MODE_NORMAL;
    }
    return settings;
}

} // namespace platform::wayland_backend
