#include "platform/linux/program_pointer.h"

#include "platform/runtime.h"

#include <X11/cursorfont.h>

namespace platform::linux_backend {

void ProgramPointer::open(Display* display) {
    display_ = display;
    busy_ = XCreateFontCursor(display, XC_watch);
}

void ProgramPointer::close() {
    if (display_ != nullptr && busy_ != 0) {
        XFreeCursor(display_, busy_);
    }
    busy_ = 0;
    display_ = nullptr;
}

void ProgramPointer::showOn(Window window) const {
    if (code_ == BusyPointer) {
        XDefineCursor(display_, window, busy_);
    } else {
        XUndefineCursor(display_, window);
    }
    XFlush(display_);
}

} // namespace platform::linux_backend
