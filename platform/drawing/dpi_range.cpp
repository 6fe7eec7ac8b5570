#include "platform/drawing/dpi_range.h"

#include <algorithm>

namespace platform {

namespace {
constexpr std::int64_t LowestScale120 = (LowestDpi * 120 + DesignDpi - 1) / DesignDpi;
constexpr std::int64_t HighestScale120 = HighestDpi * 120 / DesignDpi;
} // namespace

bool isDpiInRange(std::int64_t dpi) {
    return dpi >= LowestDpi && dpi <= HighestDpi;
}

int boundedDpi(std::int64_t dpi) {
    return static_cast<int>(std::clamp<std::int64_t>(dpi, LowestDpi, HighestDpi));
}

int boundedScale(std::int64_t scale) {
    return static_cast<int>(std::clamp<std::int64_t>(scale, 1, HighestDpi / DesignDpi));
}

int boundedScale120(std::int64_t scale120) {
    return static_cast<int>(std::clamp<std::int64_t>(scale120, LowestScale120, HighestScale120));
}

int dpiOfScale120(std::int64_t scale120) {
    return boundedDpi((DesignDpi * std::int64_t{boundedScale120(scale120)} + 60) / 120);
}

} // namespace platform
