// The Canvas of the X back end: Xft text and XRender pictures drawn into an off-screen
// pixmap, which the window copies to the screen.
#pragma once

#include "platform/drawing/canvas.h"

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

namespace platform::linux_backend {

// Fonts opened once for the display and kept until it closes.
class XftFontCache {
  public:
    XftFontCache(Display* display, int screen) : display_(display), screen_(screen) {}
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

  private:
    using Key = std::tuple<std::u16string, int, int, bool>;
    Display* display_;
    int screen_;
    std::map<Key, XftFont*> fonts_;
    std::map<std::pair<XftFont*, char32_t>, double> advances_;
    std::map<XftFont*, FontMetrics> metrics_;
};

class XftCanvas : public Canvas {
  public:
    XftCanvas(Display* display, int screen, Drawable target, XftFontCache& fonts);
    ~XftCanvas() override;
    XftCanvas(const XftCanvas&) = delete;
    XftCanvas& operator=(const XftCanvas&) = delete;

    void setClip(const PixelRect& clip) override;
    void fillRect(const PixelRect& rect, Rgb colour) override;
    FontMetrics fontMetrics(const FontRequest& font) override;
    int textWidth(const FontRequest& font, TextView run) override;
    void drawText(const FontRequest& font, TextView run, int x, int top, Rgb colour) override;
    // The image is uploaded to the server once and drawn from there after: it must stay
    // unchanged, at its address, for the canvas' life (the drawing layer's PictureCache keeps them
    // so).
    void drawImage(const Image& image, int x, int y) override;

  private:
    const XftColor& colour(Rgb rgb);
    // The image as a premultiplied ARGB picture on the server; 0 when it cannot be made.
    Picture picture(const Image& image);
    // The run's characters at their pen positions (from 0), and the pen's end.
    double layOut(XftFont* font, TextView run, std::vector<XftCharSpec>* glyphs);

    Display* display_;
    int screen_;
    Drawable target_;
    XftFontCache& fonts_;
    XftDraw* draw_ = nullptr;
    PixelRect clip_;
    std::map<std::uint32_t, XftColor> colours_;
    std::map<const Image*, std::pair<Pixmap, Picture>> pictures_;
};

} // namespace platform::linux_backend
