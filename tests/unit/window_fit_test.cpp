#include "platform/drawing/renderer.h"
#include "platform/drawing/window_fit.h"
#include "ui/QuadroBasePravel.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// The main window's client area in twips: 738 x 545 pixels at 96 DPI.
constexpr int Width = 11070;
constexpr int Height = 8175;

constexpr FrameExtents NoFrame{};
constexpr FrameExtents Openbox{1, 1, 22, 5};     // a thin border and a title bar
constexpr FrameExtents WideBorders{8, 8, 31, 8}; // a wide frame, as Windows draws one at 96 DPI
constexpr FrameExtents WideBorders2x{16, 16, 62, 16}; // the same at 192 DPI

std::string show(const PixelRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

bool fitsAt(int dpi, const FrameExtents& frame, const PixelRect& workArea) {
    const PixelRect outer = outerSize(twipsToPixels(Width, dpi), twipsToPixels(Height, dpi), frame);
    return outer.width <= workArea.width && outer.height <= workArea.height;
}

} // namespace

TEST(WindowFit, TheDesignWhereItFitsElseTheLargestDpiThatDoes) {
    struct Case {
        const char* name;
        int dpi;
        FrameExtents frame;
        PixelRect workArea;
        int expected;
    };
    const Case cases[] = {
        {"96 DPI on a large screen: the design", 96, Openbox, {0, 0, 1280, 1024}, 96},
        {"exactly the room it takes", 96, WideBorders, {0, 0, 738 + 16, 545 + 39}, 96},
        {"one pixel short in height", 96, WideBorders, {0, 0, 1000, 545 + 38}, 95},
        {"192 DPI on 1920x1080, no frame", 192, NoFrame, {0, 0, 1920, 1080}, 190},
        {"192 DPI on 1920x1080 under a title bar", 192, Openbox, {0, 0, 1920, 1080}, 185},
        {"192 DPI on 1920x1080, a panel and wide borders",
         192,
         WideBorders2x,
         {0, 0, 1920, 1040},
         169},
        {"144 DPI on 1366x768 under a title bar", 144, Openbox, {0, 0, 1366, 768}, 130},
        {"144 DPI on 1366x768, work area beside a side panel",
         144,
         WideBorders,
         {64, 0, 1302, 728},
         121},
        {"192 DPI on 640x480", 192, Openbox, {0, 0, 640, 480}, 79},
        {"narrow and tall: the width decides", 192, NoFrame, {0, 0, 800, 2000}, 104},
        {"192 DPI on 2560x1440: the design", 192, WideBorders2x, {0, 0, 2560, 1400}, 192},
        {"a work area smaller than the frame", 96, WideBorders, {0, 0, 10, 10}, MinimumFitDpi},
        {"an empty work area", 144, NoFrame, {0, 0, 0, 0}, MinimumFitDpi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int dpi = fittingDpi(Width, Height, c.dpi, c.frame, c.workArea);
        EXPECT_EQ(dpi, c.expected);
        if (dpi > MinimumFitDpi) {
            // The largest that fits: it fits, and one more does not, unless it is the design.
            EXPECT_TRUE(fitsAt(dpi, c.frame, c.workArea));
            if (dpi < c.dpi) {
                EXPECT_FALSE(fitsAt(dpi + 1, c.frame, c.workArea));
            }
        }
    }
}

TEST(WindowFit, TheMainWindowAt192DpiOn1920x1080FitsWithItsWholeDesignScaled) {
    // What the window is drawn at: every part of the design scales by the same DPI.
    const int dpi = fittingDpi(Width, Height, 192, Openbox, {0, 0, 1920, 1080});
    const FormRenderer renderer(QuadroBasePravel, dpi);
    EXPECT_EQ(renderer.clientWidth(), 1422);
    EXPECT_EQ(renderer.clientHeight(), 1050);
    const PixelRect button = renderer.controlRect(renderer.find(u"TastoChiudi"));
    EXPECT_LE(button.bottom(), renderer.clientHeight());
    EXPECT_EQ(button.height, twipsToPixels(6975 + 912, dpi) - twipsToPixels(6975, dpi));
}

TEST(WindowFit, PlacingTheWindowInsideTheWorkArea) {
    struct Case {
        const char* name;
        PixelRect outer;
        PixelRect workArea;
        PixelRect centred;
        PixelRect kept;
    };
    const Case cases[] = {
        {"inside already",
         {100, 50, 400, 300},
         {0, 0, 1280, 1024},
         {440, 362, 400, 300},
         {100, 50, 400, 300}},
        {"past the bottom right",
         {1000, 900, 400, 300},
         {0, 0, 1280, 1024},
         {440, 362, 400, 300},
         {880, 724, 400, 300}},
        {"above the top, left of a side panel",
         {-30, -12, 400, 300},
         {64, 24, 1216, 1000},
         {472, 374, 400, 300},
         {64, 24, 400, 300}},
        {"larger than the work area",
         {10, 10, 1500, 1100},
         {0, 30, 1280, 994},
         {0, 30, 1500, 1100},
         {0, 30, 1500, 1100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(show(centredIn(c.workArea, c.outer.width, c.outer.height)), show(c.centred));
        EXPECT_EQ(show(keptInside(c.outer, c.workArea)), show(c.kept));
    }
}
