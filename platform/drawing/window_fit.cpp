#include "platform/drawing/window_fit.h"

#include "platform/drawing/renderer.h"
#include "platform/drawing/saturating.h"

#include <algorithm>

namespace platform {

namespace {

bool fits(int clientWidthTwips, int clientHeightTwips, int dpi, const FrameExtents& frame,
          const PixelRect& workArea) {
    const PixelRect outer = outerSize(twipsToPixels(clientWidthTwips, dpi),
                                      twipsToPixels(clientHeightTwips, dpi), frame);
    return outer.width <= workArea.width && outer.height <= workArea.height;
}

// The start of a span of `length` inside [start, start + room), moved as little as it takes.
int keptWithin(int position, int length, int start, int room) {
    return saturated(std::max<std::int64_t>(
        start, std::min<std::int64_t>(position, std::int64_t{start} + room - length)));
}

} // namespace

int fittingDpi(int clientWidthTwips, int clientHeightTwips, int dpi, const FrameExtents& frame,
               const PixelRect& workArea) {
    // The sizes grow with the DPI, so the fitting ones are all below the first that does not.
    for (int candidate = boundedDpi(dpi); candidate > MinimumFitDpi; --candidate) {
        if (fits(clientWidthTwips, clientHeightTwips, candidate, frame, workArea)) {
            return candidate;
        }
    }
    return MinimumFitDpi;
}

PixelRect outerSize(int clientWidth, int clientHeight, const FrameExtents& frame) {
    return PixelRect{0, 0, saturated(std::int64_t{clientWidth} + frame.left + frame.right),
                     saturated(std::int64_t{clientHeight} + frame.top + frame.bottom)};
}

PixelRect centredIn(const PixelRect& workArea, int outerWidth, int outerHeight) {
    const auto centred = [](int start, int room, int length) {
        return saturated(std::max<std::int64_t>(start, start + (std::int64_t{room} - length) / 2));
    };
    return PixelRect{centred(workArea.x, workArea.width, outerWidth),
                     centred(workArea.y, workArea.height, outerHeight), outerWidth, outerHeight};
}

PixelRect keptInside(const PixelRect& outer, const PixelRect& workArea) {
    return PixelRect{keptWithin(outer.x, outer.width, workArea.x, workArea.width),
                     keptWithin(outer.y, outer.height, workArea.y, workArea.height), outer.width,
                     outer.height};
}

} // namespace platform
