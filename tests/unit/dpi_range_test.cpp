// The one range of DPIs every path is brought into: what a hostile or mistaken setting, output
// scale or fractional scale gives.
#include "platform/drawing/dpi_range.h"
#include "platform/drawing/window_fit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using namespace platform;

constexpr std::int64_t Largest32 = std::numeric_limits<std::int32_t>::max();

TEST(DpiRange, EveryWayOfGivingADpiEndsInRange) {
    struct Case {
        const char* what;
        int dpi;
        int expected;
    };
    const Case cases[] = {
        {"an output scale of 1", dpiOfScale120(120 * boundedScale(1)), 96},
        {"an output scale of 2", dpiOfScale120(120 * boundedScale(2)), 192},
        {"an output scale of 5, the highest", dpiOfScale120(120 * boundedScale(5)), 480},
        {"an output scale of 10", dpiOfScale120(120 * boundedScale(10)), 480},
        {"an output scale of 1000", dpiOfScale120(120 * boundedScale(1000)), 480},
        {"an output scale of 2^31-1", dpiOfScale120(120 * boundedScale(Largest32)), 480},
        {"an output scale of 0", dpiOfScale120(120 * boundedScale(0)), 96},
        {"an output scale of -7", dpiOfScale120(120 * boundedScale(-7)), 96},
        {"a fractional scale of 1.25", dpiOfScale120(150), 120},
        {"a fractional scale of 1/120", dpiOfScale120(1), LowestDpi},
        {"a fractional scale of 0", dpiOfScale120(0), LowestDpi},
        {"a fractional scale of 2^32-1 (120ths)", dpiOfScale120(0xFFFFFFFFll), HighestDpi},
        {"a fractional scale of 0.5", dpiOfScale120(60), 48},
        {"a DPI of 2^31-1", boundedDpi(Largest32), HighestDpi},
        {"a DPI of -1", boundedDpi(-1), LowestDpi},
        {"a DPI of 47", boundedDpi(47), LowestDpi},
        {"a DPI of 481", boundedDpi(481), HighestDpi},
        {"a window fitted to a work area of nothing", fittingDpi(11070, 8175, 96, {}, {}),
         LowestDpi},
        {"a window fitted from a DPI of 2^31-1",
         fittingDpi(11070, 8175, std::numeric_limits<int>::max(), {}, {0, 0, 100000, 100000}),
         HighestDpi},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.dpi, c.expected) << c.what;
    }
    EXPECT_TRUE(isDpiInRange(48));
    EXPECT_TRUE(isDpiInRange(480));
    EXPECT_FALSE(isDpiInRange(47));
    EXPECT_FALSE(isDpiInRange(Largest32 + 1));
}

} // namespace
