// The window manager's hints as other programs write them: in range they are taken as they
// are, out of range refused, and a monitor partly off the screen keeps only its part on it.
#include "platform/x11/window_manager_hints.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

namespace platform::linux_backend {
namespace {

// Xlib hands a CARDINAL over as a long sign-extended from 32 bits: 0xFFFFFFFF comes as -1.
constexpr long AllOnes = -1;
constexpr long Near2To31 = INT_MAX;

TEST(WorkAreaHint, TheCurrentDesktopsRectangleInRangeElseNone) {
    struct Case {
        const char* what;
        std::vector<long> workAreas;
        std::vector<long> current;
        std::optional<PixelRect> expected;
    };
    const std::vector<long> two{0, 40, 1920, 1040, 10, 0, 1910, 1080};
    const Case cases[] = {
        {"the first desktop where none is said", two, {}, PixelRect{0, 40, 1920, 1040}},
        {"the current desktop", two, {1}, PixelRect{10, 0, 1910, 1080}},
        {"a desktop past the list: the first one's", two, {2}, PixelRect{0, 40, 1920, 1040}},
        {"0xFFFFFFFF beside one rectangle: the first one's",
         {0, 0, 1280, 1024},
         {AllOnes},
         PixelRect{0, 0, 1280, 1024}},
        {"0xFFFFFFFC: no wrap to a rectangle before the list",
         two,
         {-4},
         PixelRect{0, 40, 1920, 1040}},
        {"no whole rectangle", {0, 0, 1280}, {}, std::nullopt},
        {"nothing", {}, {0}, std::nullopt},
        {"a corner near 2^31", {Near2To31 - 500, Near2To31 - 500, 1000, 1000}, {}, std::nullopt},
        {"a size near 2^31", {0, 0, Near2To31, Near2To31}, {}, std::nullopt},
        {"a negative corner (a CARDINAL above 2^31)", {-10, 0, 100, 100}, {}, std::nullopt},
        {"an empty rectangle", {0, 0, 0, 1024}, {}, std::nullopt},
        {"the largest X coordinate",
         {32767, 32767, 32767, 32767},
         {},
         PixelRect{32767, 32767, 32767, 32767}},
        {"one past it", {32768, 0, 100, 100}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(currentWorkArea(c.workAreas, c.current), c.expected) << c.what;
    }
}

TEST(FrameExtentsHint, FourInRangeElseNone) {
    EXPECT_EQ(frameExtentsFrom(std::vector<long>{1, 2, 24, 3}), (FrameExtents{1, 2, 24, 3}));
    EXPECT_EQ(frameExtentsFrom(std::vector<long>{1, 2, 24}), std::nullopt);
    EXPECT_EQ(frameExtentsFrom(std::vector<long>{Near2To31, 0, 0, 0}), std::nullopt);
    EXPECT_EQ(frameExtentsFrom(std::vector<long>{0, 0, AllOnes, 0}), std::nullopt);
}

TEST(MonitorsOnTheScreen, CutToTheRootWindow) {
    const PixelRect screen{0, 0, 1280, 1024};
    const std::vector<PixelRect> monitors{{-500, -400, 800, 600},
                                          {2000, 0, 800, 600},
                                          {1000, 900, INT_MAX, INT_MAX},
                                          {0, 0, 1280, 1024}};
    EXPECT_EQ(
        cutToScreen(monitors, screen),
        (std::vector<PixelRect>{{0, 0, 300, 200}, {1000, 900, 280, 124}, {0, 0, 1280, 1024}}));
}

} // namespace
} // namespace platform::linux_backend
