// The GDI canvas and its fonts: what the renderer relies on when it paints the window on
// Windows.
#include "platform/drawing/renderer.h"
#include "platform/drawing/text_layout.h"
#include "platform/testing/scripted_backend.h"
#include "platform/windows/fonts.h"
#include "platform/windows/gdi_canvas.h"
#include "tests/support/design_lines_sweep.h"
#include "ui/QuadroBasePravel.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using platform::FontRequest;
using platform::PixelRect;
using platform::Rgb;
using platform::windows::FontCache;
using platform::windows::GdiCanvas;

std::uint32_t rgbPixel(Rgb colour) {
    return (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
}

class GdiCanvasTest : public ::testing::Test {
  protected:
    GdiCanvasTest() { canvas.resize(40, 30); }

    std::uint32_t at(int x, int y) {
        GdiFlush();
        return canvas.pixels()[y * canvas.width() + x];
    }

    FontCache fonts;
    GdiCanvas canvas{fonts};
};

TEST_F(GdiCanvasTest, FillsInsideTheClipOnly) {
    canvas.fillRect({0, 0, 40, 30}, Rgb{192, 192, 192});
    canvas.setClip({10, 10, 10, 10});
    canvas.fillRect({0, 0, 40, 30}, Rgb{224, 0, 16});
    EXPECT_EQ(at(10, 10), rgbPixel({224, 0, 16}));
    EXPECT_EQ(at(19, 19), rgbPixel({224, 0, 16}));
    EXPECT_EQ(at(9, 10), rgbPixel({192, 192, 192}));
    EXPECT_EQ(at(20, 19), rgbPixel({192, 192, 192}));
    EXPECT_EQ(at(15, 20), rgbPixel({192, 192, 192}));
}

TEST_F(GdiCanvasTest, ImagesLeaveTheirTransparentPixelsAndKeepToTheClip) {
    canvas.fillRect({0, 0, 40, 30}, Rgb{192, 192, 192});
    // 3 x 2: opaque red, transparent, opaque blue / transparent, opaque green, opaque white.
    const platform::Image image{
        3, 2, {0xFFFF0000, 0x00123456, 0xFF0000FF, 0x00FFFFFF, 0xFF00FF00, 0xFFFFFFFF}};
    canvas.setClip({5, 5, 2, 2}); // the third column lies outside
    canvas.drawImage(image, 5, 5);
    EXPECT_EQ(at(5, 5), 0xFF0000u);
    EXPECT_EQ(at(6, 5), rgbPixel({192, 192, 192}));
    EXPECT_EQ(at(7, 5), rgbPixel({192, 192, 192}));
    EXPECT_EQ(at(5, 6), rgbPixel({192, 192, 192}));
    EXPECT_EQ(at(6, 6), 0x00FF00u);
    EXPECT_EQ(at(7, 6), rgbPixel({192, 192, 192}));
}

TEST_F(GdiCanvasTest, TextIsDrawnInItsColourFromTheTopOfItsLine) {
    canvas.fillRect({0, 0, 40, 30}, Rgb{255, 255, 255});
    const FontRequest font{u"Arial", 24, 700, false};
    const platform::FontMetrics metrics = canvas.fontMetrics(font);
    EXPECT_GE(metrics.lineHeight(), 24);
    EXPECT_LE(metrics.lineHeight(), 30);
    canvas.drawText(font, u"\u2588", 2, 0, Rgb{0, 0, 255}); // a full block
    canvas.drawText(font, u"I", 20, 0, Rgb{0, 0, 255});
    bool blue = false;
    for (int y = 0; y < metrics.ascent; ++y) {
        for (int x = 20; x < 30; ++x) {
            blue = blue || at(x, y) == 0x0000FFu;
        }
    }
    EXPECT_TRUE(blue);
    // The block fills its line from the top of the line to its bottom, and no further.
    const int line = metrics.lineHeight();
    EXPECT_EQ(at(8, 0), 0x0000FFu) << "the block's top";
    EXPECT_EQ(at(8, line - 1), 0x0000FFu) << "the block's bottom";
    EXPECT_EQ(at(8, line), 0xFFFFFFu) << "below the line";
    EXPECT_EQ(at(39, 29), 0xFFFFFFu); // nothing outside the run
}

TEST(WindowsFonts, MissingFacesAreReplacedByFacesTheSystemHas) {
    FontCache fonts;
    for (const char16_t* family : {u"Times New Roman", u"Arial", u"Elephant"}) {
        const std::wstring face = fonts.faceFor(family);
        SCOPED_TRACE(std::string(face.begin(), face.end()));
        const auto candidates = platform::windows::fontFamilies(family);
        EXPECT_NE(std::find(candidates.begin(), candidates.end(), face), candidates.end());
        // The system has the face given: it names it back for a font made with it.
        const HFONT font = fonts.font(FontRequest{family, 20, 700, false}).handle;
        ASSERT_NE(font, nullptr);
        const HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, font);
        wchar_t name[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, name);
        DeleteDC(dc);
        EXPECT_EQ(std::wstring(name), face);
    }
}

TEST(WindowsFonts, FontsAreAskedForByTheirEmHeight) {
    FontCache fonts;
    const HDC dc = CreateCompatibleDC(nullptr);
    for (const int size : {15, 17, 24, 48}) {
        SelectObject(dc, fonts.font(FontRequest{u"Times New Roman", size, 700, false}).handle);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        // The em, not the whole cell, is the requested size: the cell is larger.
        EXPECT_GT(metrics.tmHeight, size);
        EXPECT_NEAR(metrics.tmHeight - metrics.tmInternalLeading, size, 1);
    }
    DeleteDC(dc);
}

TEST(WindowsFonts, RunsArePlacedByScaledDesignAdvances) {
    FontCache fonts;
    auto& font = fonts.font(FontRequest{u"Times New Roman", 15, 700, false});
    const platform::Text run = u"NON installare nuovamente il programma";
    const std::vector<int> positions = fonts.positions(font, run);
    ASSERT_EQ(positions.size(), run.size() + 1);
    EXPECT_EQ(positions.front(), 0);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    // The same run at ten times the size is ten times as wide, give or take the rounding.
    auto& large = fonts.font(FontRequest{u"Times New Roman", 150, 700, false});
    EXPECT_NEAR(fonts.positions(large, run).back(), 10 * positions.back(), 10);
    // A run's width is the sum of its characters' (to a pixel per character).
    int sum = 0;
    for (const char16_t unit : run) {
        sum += fonts.positions(font, platform::Text(1, unit)).back();
    }
    EXPECT_NEAR(positions.back(), sum, static_cast<int>(run.size()) / 2);
}

// At 96 DPI every line of the general notes fits on one line of its box.
TEST(WindowsFonts, EveryLineOfTheNotesFitsItsBox) {
    platform::testing::ScriptedBackend scripted;
    scripted.loadForm(QuadroBasePravel);
    Form_Activate();
    const auto notes = scripted.caption(u"ScrittaNoteGenerali");
    ASSERT_TRUE(notes.has_value());

    const platform::FormRenderer renderer(QuadroBasePravel, 96);
    const int label = renderer.find(u"ScrittaNoteGenerali");
    FontCache fonts;
    GdiCanvas canvas(fonts);
    canvas.resize(renderer.clientWidth(), renderer.clientHeight());
    const int width = renderer.controlRect(label).width - 2 * platform::SunkenBorderWidth;
    const auto lines = platform::layoutText(canvas, renderer.font(label), *notes, width,
                                            platform::Alignment::Left);
    ASSERT_EQ(lines.size(), 8u);
    for (const auto& line : lines) {
        EXPECT_LE(line.width, width) << platform::toUtf8(line.text);
    }
}

// Scaled, small text keeps to the places of its letters: where GDI draws one-bit hinted glyphs,
// wider than the places the design's advances give them, the letters of a line ran into each
// other and its words into the next.
TEST(WindowsFonts, ScaledSmallLettersKeepToTheirPlaces) {
    const platform::Text run = u"tutte le RISORSE nel sistema";
    for (const int size : {9, 10, 11, 12, 13, 14, 16, 19}) {
        SCOPED_TRACE("pixel size " + std::to_string(size));
        FontCache fonts;
        GdiCanvas canvas(fonts);
        canvas.setScaled(true);
        canvas.resize(60, 40);
        canvas.setClip({0, 0, 60, 40});
        const FontRequest font{u"Times New Roman", size, 700, false};
        const std::vector<int> positions = fonts.positions(fonts.font(font), run);
        for (std::size_t i = 0; i < run.size(); ++i) {
            if (run[i] == u' ') {
                continue;
            }
            // Each letter alone, where the line puts it: its ink within its place, give or take
            // a pixel each side.
            canvas.fillRect({0, 0, 60, 40}, Rgb{255, 255, 255});
            canvas.drawText(font, run.substr(i, 1), 20, 4, Rgb{0, 0, 0});
            GdiFlush();
            int left = 60;
            int right = -1;
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < 60; ++x) {
                    if ((canvas.pixels()[y * 60 + x] & 0xFFFFFF) != 0xFFFFFF) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            const int place = positions[i + 1] - positions[i];
            EXPECT_GE(left, 20 - 1) << platform::toUtf8(run.substr(i, 1));
            EXPECT_LE(right, 20 + place) << platform::toUtf8(run.substr(i, 1));
        }
    }
}

// Every label of the main window and of the box the program draws shows the lines of its design
// at every DPI in range, in the fonts GDI draws with.
TEST(WindowsFonts, EveryLabelShowsItsDesignsLinesAtEveryDpi) {
    FontCache fonts;
    GdiCanvas canvas(fonts);
    canvas.resize(1, 1);
    const design_lines_sweep::Sweep sweep(canvas);
    EXPECT_EQ(sweep.failingDpis(canvas), std::vector<int>{});
}

} // namespace

namespace {

// After a change of DPI the window lets go of its fonts: they are deleted, not kept beside the
// new ones, and text is measured and drawn as before with fonts made afresh.
TEST_F(GdiCanvasTest, FontsLetGoAreDeletedAndMadeAgainWhenAskedFor) {
    const FontRequest request{u"Times New Roman", 20, 700, false};
    const int width = canvas.textWidth(request, u"N O T E");
    const platform::FontMetrics metrics = canvas.fontMetrics(request);
    const HFONT before = fonts.font(request).handle;
    ASSERT_EQ(GetObjectType(before), static_cast<DWORD>(OBJ_FONT));

    canvas.releaseFonts();
    fonts.clear();
    EXPECT_EQ(GetObjectType(before), 0u) << "the old font was not deleted";

    EXPECT_EQ(canvas.textWidth(request, u"N O T E"), width);
    EXPECT_EQ(canvas.fontMetrics(request).ascent, metrics.ascent);
    EXPECT_EQ(GetObjectType(fonts.font(request).handle), static_cast<DWORD>(OBJ_FONT));
    canvas.fillRect({0, 0, 40, 30}, Rgb{255, 255, 255});
    canvas.setClip({0, 0, 40, 30});
    canvas.drawText(request, u"N", 2, 2, Rgb{0, 0, 0});
    bool inked = false;
    for (int y = 0; y < 30 && !inked; ++y) {
        for (int x = 0; x < 40 && !inked; ++x) {
            inked = at(x, y) == 0;
        }
    }
    EXPECT_TRUE(inked);
}

} // namespace
