// How big a window is drawn so that it fits its monitor's work area: the design at the
// monitor's DPI where it fits, else the whole design scaled down uniformly to the largest DPI at
// which it does. And where the window goes inside the work area.
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/drawing/dpi_range.h"

namespace platform {

// What the window manager or the system adds around the client area, in pixels.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// The lowest DPI a window is ever drawn at, however small the work area (dpi_range.h).
inline constexpr int MinimumFitDpi = LowestDpi;

// The DPI to draw a design of clientWidthTwips x clientHeightTwips at, on a monitor of `dpi`
// (brought into range first): that DPI itself where its client area (twipsToPixels) with the frame
// around it fits inside the work area; else the largest DPI below it at which it fits;
// MinimumFitDpi where none does.
int fittingDpi(int clientWidthTwips, int clientHeightTwips, int dpi, const FrameExtents& frame,
               const PixelRect& workArea);

// The outer rectangle (client and frame) of a client area of that size.
PixelRect outerSize(int clientWidth, int clientHeight, const FrameExtents& frame);

// The outer rectangle centred in the work area (its left and top inside it where it is larger).
PixelRect centredIn(const PixelRect& workArea, int outerWidth, int outerHeight);

// The outer rectangle moved as little as it takes to lie inside the work area (where it is
// larger, its left and top at the work area's).
PixelRect keptInside(const PixelRect& outer, const PixelRect& workArea);

} // namespace platform
