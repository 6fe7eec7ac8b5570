// Whether a window is one this connection made: X gives every client's resources IDs of one
// base, so another program that names one of the program's own windows (as a selection's
// owner, say) is told apart from one that names a window of its own.
#pragma once

#include <X11/Xlib.h>

namespace platform::linux_backend {

bool madeByThisClient(Display* display, Window window);

} // namespace platform::linux_backend
