// The Wayland back end's canvas without a display: what it draws into a buffer, how it reads
// fontconfig's answer into glyph settings, and its errors.
#include "platform/runtime/runtime_error.h"
#include "platform/wayland/glyph_settings.h"
#include "platform/wayland/pixman_canvas.h"
#include "tests/support/design_lines_sweep.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using platform::PixelRect;
using platform::Rgb;
using platform::wayland_backend::DisplayFontDefaults;
using platform::wayland_backend::FreeTypeFonts;
using platform::wayland_backend::GlyphSettings;
using platform::wayland_backend::PixelFormat;
using platform::wayland_backend::PixmanCanvas;

class FontconfigEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { FcFini(); }
};
const auto* const fontconfigEnvironment =
    ::testing::AddGlobalTestEnvironment(new FontconfigEnvironment);

constexpr std::uint32_t White = 0xFFFFFF;

// A buffer laid out as a wl_shm one, `padding` pixels past each row that the canvas must leave.
struct Buffer {
    Buffer(int width, int height, int padding = 0, std::uint32_t fill = 0xDEADBEEFu)
        : width(width), height(height), strideWords(width + padding),
          words(static_cast<std::size_t>(strideWords) * height, fill) {}
    std::uint32_t at(int x, int y) const {
        return words[static_cast<std::size_t>(y) * strideWords + x];
    }
    std::uint32_t rgb(int x, int y) const { return at(x, y) & 0xFFFFFF; }
    int stride() const { return strideWords * 4; }
    int width;
    int height;
    int strideWords;
    std::vector<std::uint32_t> words;
};

TEST(PixmanCanvas, FillsOnlyInsideTheClipAndLeavesTheRowsPaddingAlone) {
    FreeTypeFonts fonts;
    Buffer buffer(6, 4, 2);
    PixmanCanvas canvas(buffer.words.data(), buffer.width, buffer.height, buffer.stride(),
                        PixelFormat::Argb8888, fonts);
    canvas.fillRect({0, 0, 6, 4}, Rgb{255, 255, 255}); // before any clip: everywhere
    canvas.setClip({1, 1, 3, 2});
    canvas.fillRect({0, 0, 6, 4}, Rgb{0x12, 0x34, 0x56});
    for (int y = 0; y < buffer.height; ++y) {
        for (int x = 0; x < buffer.width; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
            EXPECT_EQ(buffer.at(x, y), inside ? 0xFF123456u : 0xFFFFFFFFu) << x << "," << y;
        }
        for (int x = buffer.width; x < buffer.strideWords; ++x) {
            EXPECT_EQ(buffer.at(x, y), 0xDEADBEEFu) << "padding " << x << "," << y;
        }
    }
    // An empty clip lets nothing through.
    canvas.setClip({2, 2, 0, 0});
    canvas.fillRect({0, 0, 6, 4}, Rgb{0, 0, 0});
    EXPECT_EQ(buffer.at(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(buffer.at(2, 2), 0xFF123456u);
}

TEST(PixmanCanvas, APicturesPartlyCoveredPixelsAddTheirShareAndTransparentOnesNothing) {
    FreeTypeFonts fonts;
    for (const PixelFormat format : {PixelFormat::Xrgb8888, PixelFormat::Argb8888}) {
        Buffer buffer(5, 1);
        PixmanCanvas canvas(buffer.words.data(), 5, 1, buffer.stride(), format, fonts);
        canvas.fillRect({0, 0, 5, 1}, Rgb{255, 255, 255});
        canvas.setClip({0, 0, 4, 1});
        const platform::Image picture{
            5, 1, {0xFF000000u, 0x80000000u, 0x00FF0000u, 0x80FF0000u, 0xFF0000FFu}};
        canvas.drawImage(picture, 0, 0);
        // Half-black over white is mid-grey, half-red pink; the last pixel lies outside the clip.
        const std::uint32_t expected[] = {0x000000, 0x7F7F7F, White, 0xFF7F7F, White};
        for (int x = 0; x < 5; ++x) {
            for (const int shift : {0, 8, 16}) {
                EXPECT_LE(std::abs(static_cast<int>(buffer.rgb(x, 0) >> shift & 0xFF) -
                                   static_cast<int>(expected[x] >> shift & 0xFF)),
                          1)
                    << "pixel " << x << ": " << std::hex << buffer.rgb(x, 0);
            }
        }
    }
}

TEST(PixmanCanvas, MemoryPixmanCannotTakeRaisesError7) {
    FreeTypeFonts fonts;
    std::vector<std::uint32_t> words(16);
    struct Case {
        const char* name;
        void* pixels;
        int width;
        int height;
        int stride;
    };
    const Case cases[] = {
        {"no memory", nullptr, 4, 4, 16},
        {"stride shorter than a row", words.data(), 4, 4, 12},
        {"stride not whole pixels", words.data(), 3, 4, 14},
        {"no pixels", words.data(), 0, 4, 16},
    };
    for (const Case& c : cases) {
        try {
            PixmanCanvas canvas(c.pixels, c.width, c.height, c.stride, PixelFormat::Xrgb8888,
                                fonts);
            ADD_FAILURE() << c.name << ": a canvas was made";
        } catch (const platform::RuntimeError& error) {
            EXPECT_EQ(error.number(), platform::error_number::OutOfMemory) << c.name;
        }
    }
}

// Where a run of text put ink: its bounding box, and how many of its pixels are coloured
// (their colour parts unequal, as subpixel rendering makes them).
struct Ink {
    PixelRect box;
    int coloured = 0;
    std::uint32_t darkest = White;
};

Ink inkOf(const Buffer& buffer) {
    int left = buffer.width, top = buffer.height, right = -1, bottom = -1;
    Ink ink;
    for (int y = 0; y < buffer.height; ++y) {
        for (int x = 0; x < buffer.width; ++x) {
            const std::uint32_t pixel = buffer.rgb(x, y);
            if (pixel == White) {
                continue;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            const auto red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
            ink.coloured += red != green || green != blue ? 1 : 0;
            ink.darkest = std::min(ink.darkest, pixel);
        }
    }
    ink.box = right < 0 ? PixelRect{} : PixelRect{left, top, right - left + 1, bottom - top + 1};
    return ink;
}

// A run of black text on white, in a font of the design, as the renderer draws it.
Ink drawRun(FreeTypeFonts& fonts, const PixelRect& clip, platform::TextView run,
            platform::FontRequest font, int* width = nullptr,
            platform::FontMetrics* metrics = nullptr) {
    Buffer buffer(200, 40);
    PixmanCanvas canvas(buffer.words.data(), buffer.width, buffer.height, buffer.stride(),
                        PixelFormat::Xrgb8888, fonts);
    canvas.setClip({0, 0, buffer.width, buffer.height});
    canvas.fillRect({0, 0, buffer.width, buffer.height}, Rgb{255, 255, 255});
    canvas.setClip(clip);
    canvas.drawText(font, run, 10, 5, Rgb{0, 0, 0});
    if (width != nullptr) {
        *width = canvas.textWidth(font, run);
    }
    if (metrics != nullptr) {
        *metrics = canvas.fontMetrics(font);
    }
    return inkOf(buffer);
}

const platform::FontRequest Arial15{u"Arial", 15, 400, false};

TEST(PixmanCanvas, TextStandsInItsLineFromItsPenAndIsGreyscaleByDefault) {
    FreeTypeFonts fonts;
    int width = 0;
    platform::FontMetrics metrics;
    const Ink ink = drawRun(fonts, {0, 0, 200, 40}, u"Hamburg", Arial15, &width, &metrics);
    ASSERT_FALSE(ink.box.empty()) << "nothing drawn";
    EXPECT_GT(width, 40);
    EXPECT_GT(metrics.ascent, metrics.descent);
    // The ink lies within a pixel of the run's measure and inside its line.
    EXPECT_GE(ink.box.x, 10 - 1);
    EXPECT_LE(ink.box.right(), 10 + width + 1);
    EXPECT_GE(ink.box.y, 5);
    EXPECT_LE(ink.box.bottom(), 5 + metrics.lineHeight());
    // The stems are solid black; the edges grey, never coloured.
    EXPECT_EQ(ink.darkest, 0u);
    EXPECT_EQ(ink.coloured, 0);
}

// Every label of the main window, the message box and the report of an unhandled error shows
// the lines of its design at every DPI in range, in the fonts the Wayland canvas draws with.
TEST(PixmanCanvas, EveryLabelShowsItsDesignsLinesAtEveryDpi) {
    FreeTypeFonts fonts;
    Buffer buffer(1, 1);
    PixmanCanvas canvas(buffer.words.data(), buffer.width, buffer.height, buffer.stride(),
                        PixelFormat::Xrgb8888, fonts);
    const design_lines_sweep::Sweep sweep(canvas);
    EXPECT_EQ(sweep.failingDpis(canvas), std::vector<int>{});
}

TEST(PixmanCanvas, TextIsCutAtTheClipAndNotDrawnWithoutOne) {
    FreeTypeFonts fonts;
    const Ink cut = drawRun(fonts, {0, 0, 30, 40}, u"Hamburg", Arial15);
    ASSERT_FALSE(cut.box.empty());
    EXPECT_LE(cut.box.right(), 30);
    EXPECT_TRUE(drawRun(fonts, {0, 0, 0, 0}, u"Hamburg", Arial15).box.empty());
}

TEST(PixmanCanvas, ADisplayWithSubpixelsGetsColouredEdges) {
    FreeTypeFonts fonts(DisplayFontDefaults{96.0, FC_RGBA_RGB});
    const Ink ink = drawRun(fonts, {0, 0, 200, 40}, u"Hamburg", Arial15);
    ASSERT_FALSE(ink.box.empty());
    EXPECT_GT(ink.coloured, 0);
}

// A matched pattern of these settings, as fontconfig would answer.
FcPattern* answer(std::initializer_list<std::pair<const char*, int>> integers,
                  std::initializer_list<std::pair<const char*, bool>> booleans) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, 15.0);
    for (const auto& [object, value] : integers) {
        FcPatternAddInteger(pattern, object, value);
    }
    for (const auto& [object, value] : booleans) {
        FcPatternAddBool(pattern, object, value ? FcTrue : FcFalse);
    }
    return pattern;
}

TEST(GlyphSettings, FollowFontconfigsAnswer) {
    struct Case {
        const char* name;
        FcPattern* pattern;
        bool scalable;
        FT_Int32 flags;
        FT_Render_Mode mode;
    };
    const FT_Int32 base = FT_LOAD_DEFAULT | FT_LOAD_COLOR;
    const Case cases[] = {
        {"slight hinting, greyscale (Debian's default)",
         answer({{FC_HINT_STYLE, FC_HINT_SLIGHT}}, {{FC_ANTIALIAS, true}}), true,
         base | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_NORMAL},
        {"full hinting on an RGB screen", answer({{FC_RGBA, FC_RGBA_RGB}}, {}), true,
         base | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LCD, FT_RENDER_MODE_LCD},
        {"vertical BGR subpixels", answer({{FC_RGBA, FC_RGBA_VBGR}}, {}), true,
         base | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LCD_V, FT_RENDER_MODE_LCD_V},
        {"no hinting", answer({{FC_HINT_STYLE, FC_HINT_SLIGHT}}, {{FC_HINTING, false}}), true,
         base | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING | FT_LOAD_TARGET_LIGHT,
         FT_RENDER_MODE_NORMAL},
        {"no antialiasing", answer({{FC_RGBA, FC_RGBA_RGB}}, {{FC_ANTIALIAS, false}}), true,
         base | FT_LOAD_TARGET_MONO, FT_RENDER_MODE_MONO},
        {"a bitmap face", answer({}, {{FC_ANTIALIAS, true}}), false, base | FT_LOAD_TARGET_MONO,
         FT_RENDER_MODE_MONO},
        {"embedded bitmaps, autohinter",
         answer({{FC_HINT_STYLE, FC_HINT_NONE}}, {{FC_EMBEDDED_BITMAP, true}, {FC_AUTOHINT, true}}),
         true, base | FT_LOAD_NO_HINTING | FT_LOAD_FORCE_AUTOHINT, FT_RENDER_MODE_NORMAL},
    };
    for (const Case& c : cases) {
        const GlyphSettings settings =
            platform::wayland_backend::glyphSettings(c.pattern, c.scalable);
        EXPECT_EQ(settings.loadFlags, c.flags) << c.name;
        EXPECT_EQ(settings.renderMode, c.mode) << c.name;
        EXPECT_EQ(settings.ySize, 15 * 64) << c.name;
        FcPatternDestroy(c.pattern);
    }
}

TEST(GlyphSettings, ASyntheticSlantLoadsOutlinesOnlyAndEmboldeningIsKept) {
    FcPattern* pattern =
        answer({{FC_RGBA, FC_RGBA_BGR}}, {{FC_EMBOLDEN, true}, {FC_EMBEDDED_BITMAP, true}});
    FcMatrix slant{1.0, 0.2, 0.0, 1.0};
    FcPatternAddMatrix(pattern, FC_MATRIX, &slant);
    FcPatternAddDouble(pattern, FC_ASPECT, 2.0);
    const GlyphSettings settings = platform::wayland_backend::glyphSettings(pattern, true);
    FcPatternDestroy(pattern);
    EXPECT_TRUE(settings.transformed());
    EXPECT_NE(settings.loadFlags & FT_LOAD_NO_BITMAP, 0);
    EXPECT_TRUE(settings.embolden);
    EXPECT_TRUE(settings.bgr);
    EXPECT_EQ(settings.xSize, 30 * 64);
}

TEST(GlyphSettings, TheDisplaysDefaultsFillOnlyWhatTheConfigurationLeftOpen) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddInteger(pattern, FC_HINT_STYLE, FC_HINT_SLIGHT);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, 30.0);
    platform::wayland_backend::addDisplayDefaults(pattern, DisplayFontDefaults{192.0, FC_RGBA_BGR});
    int value = 0;
    double number = 0;
    EXPECT_EQ(FcPatternGetInteger(pattern, FC_HINT_STYLE, 0, &value), FcResultMatch);
    EXPECT_EQ(value, FC_HINT_SLIGHT);
    EXPECT_EQ(FcPatternGetInteger(pattern, FC_RGBA, 0, &value), FcResultMatch);
    EXPECT_EQ(value, FC_RGBA_BGR);
    EXPECT_EQ(FcPatternGetDouble(pattern, FC_DPI, 0, &number), FcResultMatch);
    EXPECT_EQ(number, 192.0);
    // 30 pixels at 192 DPI are 11.25 points.
    EXPECT_EQ(FcPatternGetDouble(pattern, FC_SIZE, 0, &number), FcResultMatch);
    EXPECT_DOUBLE_EQ(number, 11.25);
    FcPatternDestroy(pattern);
}

// Run with a fontconfig configuration that has no fonts (no_fonts.conf).
TEST(PixmanCanvasWithoutAnyFont, TextRaisesError7EveryTime) {
    FcConfig* config = FcConfigGetCurrent();
    const FcFontSet* installed =
        config != nullptr ? FcConfigGetFonts(config, FcSetSystem) : nullptr;
    ASSERT_TRUE(installed == nullptr || installed->nfont == 0)
        << installed->nfont << " fonts found: the configuration does not hide them";
    FreeTypeFonts fonts;
    Buffer buffer(10, 10);
    PixmanCanvas canvas(buffer.words.data(), 10, 10, buffer.stride(), PixelFormat::Xrgb8888, fonts);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            canvas.textWidth(Arial15, u"x");
            ADD_FAILURE() << "a font was given on a system without fonts";
        } catch (const platform::RuntimeError& error) {
            EXPECT_EQ(error.number(), platform::error_number::OutOfMemory);
        }
    }
}

} // namespace
