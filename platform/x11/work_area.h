// Where a window may go on X: the work area of its monitor (the window manager's _NET_WORKAREA
// for the current desktop, cut to the RandR or Xinerama monitor the window is on) and the frame
// the window manager puts around it (_NET_FRAME_EXTENTS).
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/drawing/window_fit.h"
#include "platform/x11/x11_connection.h"

#include <optional>
#include <vector>

namespace platform::x11_backend {

// The monitors' rectangles in root coordinates: RandR's monitors, else Xinerama's screens, else
// the whole screen. The primary monitor comes first.
std::vector<PixelRect> monitors(const X11Connection& connection);

// The monitor that holds the larger part of `window` (the first, the primary, where none does),
// cut to the window manager's work area where it announces one.
PixelRect workAreaFor(const X11Connection& connection, const PixelRect& window);

// The frame's extents the window manager gives the window; none until it has said.
std::optional<FrameExtents> frameExtents(const X11Connection& connection, Window window);

// Whether the window manager says it follows that hint (_NET_SUPPORTED).
bool windowManagerSupports(const X11Connection& connection, Atom hint);

// Asks the window manager to say what frame it would give the window before it is mapped
// (_NET_REQUEST_FRAME_EXTENTS); the answer comes as a change of the window's _NET_FRAME_EXTENTS.
void requestFrameExtents(const X11Connection& connection, Window window);

// The window's client area in root coordinates.
PixelRect clientRectOnScreen(const X11Connection& connection, Window window, int width, int height);

} // namespace platform::x11_backend
