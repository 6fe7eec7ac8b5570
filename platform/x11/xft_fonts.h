// The fonts of the X back end: opened once through Xft for the display and kept until it closes,
// with the metrics the layout measures text by.
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/fontconfig/font_resolver.h"

#include <map>
#include <string>
#include <tuple>
#include <utility>

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

namespace platform::linux_backend {

// Fonts opened once for the display and kept until it closes.
class XftFontCache {
  public:
    XftFontCache(Display* display, int screen);
    ~XftFontCache();
    XftFontCache(const XftFontCache&) = delete;
    XftFontCache& operator=(const XftFontCache&) = delete;

    // Never null: when nothing matches, the default sans font stands in; when not even that
    // opens, raises run-time error 7.
    XftFont* font(const FontRequest& request);
    // A character's advance in pixels, unhinted: the design's metrics, which hinting would
    // round glyph by glyph (and so widen a line by several pixels).
    double advance(XftFont* font, char32_t character);
    // Ascent and descent as the font's own table gives them for the screen (the Windows
    // metrics of the OS/2 table), so that a face with a tall accent zone keeps its room above
    // the capitals; Xft's figures where the font has no such table.
    FontMetrics metrics(XftFont* font);
    // The window is on screen: the fonts matched for it are kept for the next start.
    void keep() { resolver_.keep(); }

  private:
    using Key = std::tuple<std::u16string, int, int, bool>;
    // The font of a matched pattern (null when it does not open); takes the pattern.
    XftFont* open(FcPattern* match);
    Display* display_;
    int screen_;
    fontconfig::FontResolver resolver_;
    std::map<Key, XftFont*> fonts_;
    std::map<std::pair<XftFont*, char32_t>, double> advances_;
    std::map<XftFont*, FontMetrics> metrics_;
};

} // namespace platform::linux_backend
