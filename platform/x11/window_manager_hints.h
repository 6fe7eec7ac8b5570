// The window manager's hints about where windows may go, read from the items of their
// properties: they are another program's words, so every value is checked before it is used.
// A value that X itself could not give a window (a coordinate outside its 16-bit range, a
// desktop that is not in the list) refuses the whole hint.
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/drawing/window_fit.h"

#include <optional>
#include <span>
#include <vector>

namespace platform::linux_backend {

// The current desktop's rectangle of _NET_WORKAREA (four CARDINALs a desktop: x, y, width,
// height), the desktop given by _NET_CURRENT_DESKTOP; the first desktop's where no current one
// is said, or where the list has no rectangle for the one said. Items are as Xlib hands
// format-32 data over: longs, sign-extended from 32 bits. None where the list holds no whole
// rectangle, or the one chosen is out of range or empty.
std::optional<PixelRect> currentWorkArea(std::span<const long> workAreas,
                                         std::span<const long> currentDesktop);

// _NET_FRAME_EXTENTS (left, right, top, bottom); none where fewer than four or any is out of
// range.
std::optional<FrameExtents> frameExtentsFrom(std::span<const long> items);

// The monitors cut to the root window (the screen): a monitor partly off it keeps the part on
// it, one wholly off it is dropped; the order is kept.
std::vector<PixelRect> cutToScreen(const std::vector<PixelRect>& monitors, const PixelRect& screen);

} // namespace platform::linux_backend
