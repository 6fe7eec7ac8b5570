#include "platform/x11/program_pointer.h"

#include "platform/runtime/runtime.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>

namespace platform::x11_backend {

namespace {

// The first picture of the theme's busy pointer, found as XCreateFontCursor finds the whole
// pointer (the theme and size of the display); the core font's watch where the theme has none
// or the server cannot show it.
Cursor firstBusyPicture(Display* display) {
    if (XcursorSupportsARGB(display) || XcursorGetThemeCore(display)) {
        XcursorImage* image = XcursorLibraryLoadImage("watch", XcursorGetTheme(display),
                                                      XcursorGetDefaultSize(display));
        if (image != nullptr) {
            const Cursor cursor = XcursorImageLoadCursor(display, image);
            XcursorImageDestroy(image);
            if (cursor != 0) {
                return cursor;
            }
        }
    }
    return XCreateFontCursor(display, XC_watch);
}

} // namespace

void ProgramPointer::open(Display* display) {
    display_ = display;
}

void ProgramPointer::close() {
    if (display_ != nullptr && busy_ != 0) {
        XFreeCursor(display_, busy_);
    }
    busy_ = 0;
    busyWhole_ = false;
    display_ = nullptr;
}

void ProgramPointer::makeBusy(bool whole) {
    if (busy_ != 0 && (busyWhole_ || !whole)) {
        return;
    }
    const Cursor made = whole ? XCreateFontCursor(display_, XC_watch) : firstBusyPicture(display_);
    if (busy_ != 0) {
        XFreeCursor(display_, busy_); // a window that shows it keeps it until it shows another
    }
    busy_ = made;
    busyWhole_ = whole;
}

void ProgramPointer::showOn(Window window) {
    if (code_ == BusyPointer) {
        makeBusy(false);
        XDefineCursor(display_, window, busy_);
    } else {
        XUndefineCursor(display_, window);
    }
    XFlush(display_);
}

void ProgramPointer::showWhileWaitingOn(Window window) {
    if (code_ == BusyPointer && !busyWhole_) {
        makeBusy(true);
        XDefineCursor(display_, window, busy_);
        XFlush(display_);
    }
}

} // namespace platform::x11_backend
