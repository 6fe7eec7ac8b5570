#include "platform/x11/window_manager_hints.h"

#include <cstdint>

namespace platform::linux_backend {

namespace {

// The largest coordinate or size X gives a window (INT16 positions, and a screen no larger).
constexpr std::uint32_t LargestCoordinate = 32767;

// The CARDINAL Xlib handed over as a long: its low 32 bits.
std::uint32_t cardinal(long item) {
    return static_cast<std::uint32_t>(static_cast<unsigned long>(item) & 0xffffffffUL);
}

bool inRange(std::uint32_t value) {
    return value <= LargestCoordinate;
}

} // namespace

std::optional<PixelRect> currentWorkArea(std::span<const long> workAreas,
                                         std::span<const long> currentDesktop) {
    const std::size_t desktops = workAreas.size() / 4;
    if (desktops == 0) {
        return std::nullopt;
    }
    std::uint32_t desktop = currentDesktop.empty() ? 0 : cardinal(currentDesktop.front());
    if (desktop >= desktops) {
        desktop = 0; // a desktop the list does not reach: the first one's
    }
    const std::span<const long> rect = workAreas.subspan(std::size_t{desktop} * 4, 4);
    const std::uint32_t x = cardinal(rect[0]);
    const std::uint32_t y = cardinal(rect[1]);
    const std::uint32_t width = cardinal(rect[2]);
    const std::uint32_t height = cardinal(rect[3]);
    if (!inRange(x) || !inRange(y) || !inRange(width) || !inRange(height) || width == 0 ||
        height == 0) {
        return std::nullopt;
    }
    return PixelRect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                     static_cast<int>(height)};
}

std::optional<FrameExtents> frameExtentsFrom(std::span<const long> items) {
    if (items.size() < 4) {
        return std::nullopt;
    }
    for (const long item : items.first(4)) {
        if (!inRange(cardinal(item))) {
            return std::nullopt;
        }
    }
    return FrameExtents{static_cast<int>(cardinal(items[0])), static_cast<int>(cardinal(items[1])),
                        static_cast<int>(cardinal(items[2])), static_cast<int>(cardinal(items[3]))};
}

std::vector<PixelRect> cutToScreen(const std::vector<PixelRect>& monitors,
                                   const PixelRect& screen) {
    std::vector<PixelRect> cut;
    for (const PixelRect& monitor : monitors) {
        if (const PixelRect part = intersect(monitor, screen); !part.empty()) {
            cut.push_back(part);
        }
    }
    return cut;
}

} // namespace platform::linux_backend
