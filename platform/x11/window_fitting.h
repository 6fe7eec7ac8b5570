// A form window drawn at the desktop's DPI and colours and kept inside its monitor's work area:
// where the design at that DPI would not fit with its frame, the whole design scaled down to
// the largest DPI that fits (window_fit.h). Laid out again whenever the DPI, the colours, the
// frame or the work area change.
#pragma once

#include "platform/drawing/palette.h"
#include "platform/x11/drawing.h"
#include "platform/x11/form_window.h"
#include "platform/x11/x11_connection.h"

#include <optional>

namespace platform::x11_backend {

// What a window is drawn at.
struct WindowLook {
    int dpi = 96;
    std::optional<Palette> highContrast; // none: the design's colours
    friend bool operator==(const WindowLook&, const WindowLook&) = default;
};

// Where a new window of the form goes before any frame is known: its look, and its client
// area's top-left corner, centred in the primary monitor's work area.
struct FirstPlace {
    WindowLook look;
    int x = 0;
    int y = 0;
};
FirstPlace firstPlace(const X11Connection& connection, const FormDescription& form);

// The window at the desktop's look (connection.dpi and connection.highContrast), fitted with
// its frame into the work area of the monitor it is on, resized and moved inside that work area
// where it reaches out of it. `framed`: the window manager has framed the window (it is mapped
// under one). True when the window was laid out again.
bool fitToWorkArea(FormWindow& window, const X11Connection& connection, Drawing& drawing,
                   bool framed);

// Whether the property change can change the fit: the window's frame (on the window) or the
// work area (on the root window).
bool changesTheFit(const XPropertyEvent& event, const X11Connection& connection, Window window);

} // namespace platform::x11_backend
