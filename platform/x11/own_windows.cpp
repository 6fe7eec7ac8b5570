#include "platform/x11/own_windows.h"

#include <X11/Xlibint.h>

namespace platform::linux_backend {

bool madeByThisClient(Display* display, Window window) {
    return window != 0 && (window & ~display->resource_mask) == display->resource_base;
}

} // namespace platform::linux_backend
