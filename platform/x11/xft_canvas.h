// The Canvas of the X back end: Xft text and XRender pictures drawn into an off-screen
// pixmap, which the window copies to the screen.
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/x11/xft_fonts.h"

#include <map>
#include <utility>
#include <vector>

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

namespace platform::x11_backend {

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

} // namespace platform::x11_backend
