#include "platform/x11/xft_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <X11/extensions/Xrender.h>

namespace platform::x11_backend {

XftCanvas::XftCanvas(Display* display, int screen, Drawable target, XftFontCache& fonts)
    : display_(display), screen_(screen), target_(target), fonts_(fonts) {
    draw_ = XftDrawCreate(display_, target_, DefaultVisual(display_, screen_),
                          DefaultColormap(display_, screen_));
}

XftCanvas::~XftCanvas() {
    for (const auto& [image, uploaded] : pictures_) {
        XRenderFreePicture(display_, uploaded.second);
        XFreePixmap(display_, uploaded.first);
    }
    for (auto& entry : colours_) {
        XftColorFree(display_, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_),
                     &entry.second);
    }
    if (draw_ != nullptr) {
        XftDrawDestroy(draw_);
    }
}

const XftColor& XftCanvas::colour(Rgb rgb) {
    const std::uint32_t key =
        (std::uint32_t{rgb.red} << 16) | (std::uint32_t{rgb.green} << 8) | std::uint32_t{rgb.blue};
    if (const auto it = colours_.find(key); it != colours_.end()) {
        return it->second;
    }
    const XRenderColor value{static_cast<unsigned short>(rgb.red * 257),
                             static_cast<unsigned short>(rgb.green * 257),
                             static_cast<unsigned short>(rgb.blue * 257), 0xffff};
    XftColor allocated{};
    XftColorAllocValue(display_, DefaultVisual(display_, screen_),
                       DefaultColormap(display_, screen_), &value, &allocated);
    return colours_.emplace(key, allocated).first->second;
}

void XftCanvas::setClip(const PixelRect& clip) {
    clip_ = clip;
    XRectangle rectangle{static_cast<short>(clip.x), static_cast<short>(clip.y),
                         static_cast<unsigned short>(std::max(clip.width, 0)),
                         static_cast<unsigned short>(std::max(clip.height, 0))};
    XftDrawSetClipRectangles(draw_, 0, 0, &rectangle, 1);
}

void XftCanvas::fillRect(const PixelRect& rect, Rgb rgb) {
    if (rect.empty()) {
        return;
    }
    XftDrawRect(draw_, &colour(rgb), rect.x, rect.y, static_cast<unsigned>(rect.width),
                static_cast<unsigned>(rect.height));
}

FontMetrics XftCanvas::fontMetrics(const FontRequest& font) {
    return fonts_.metrics(fonts_.font(font));
}

double XftCanvas::layOut(XftFont* font, TextView run, std::vector<XftCharSpec>* glyphs) {
    double pen = 0.0;
    for (const char32_t character : codePoints(run)) {
        if (glyphs != nullptr) {
            glyphs->push_back(XftCharSpec{static_cast<FcChar32>(character),
                                          static_cast<short>(std::lround(pen)), 0});
        }
        pen += fonts_.advance(font, character);
    }
    return pen;
}

int XftCanvas::textWidth(const FontRequest& font, TextView run) {
    return static_cast<int>(std::lround(layOut(fonts_.font(font), run, nullptr)));
}

void XftCanvas::drawText(const FontRequest& font, TextView run, int x, int top, Rgb rgb) {
    if (run.empty() || clip_.empty()) {
        return;
    }
    XftFont* opened = fonts_.font(font);
    std::vector<XftCharSpec> glyphs;
    glyphs.reserve(run.size());
    layOut(opened, run, &glyphs);
    const short baseline = static_cast<short>(top + fonts_.metrics(opened).ascent);
    for (XftCharSpec& glyph : glyphs) {
        glyph.x = static_cast<short>(glyph.x + x);
        glyph.y = baseline;
    }
    XftDrawCharSpec(draw_, &colour(rgb), opened, glyphs.data(), static_cast<int>(glyphs.size()));
}

Picture XftCanvas::picture(const Image& image) {
    if (const auto it = pictures_.find(&image); it != pictures_.end()) {
        return it->second.second;
    }
    XRenderPictFormat* format = XRenderFindStandardFormat(display_, PictStandardARGB32);
    if (format == nullptr) {
        return 0;
    }
    std::vector<std::uint32_t> argb = premultiplied(image);
    const auto width = static_cast<unsigned>(image.width);
    const auto height = static_cast<unsigned>(image.height);
    Pixmap pixmap = XCreatePixmap(display_, target_, width, height, 32);
    GC gc = XCreateGC(display_, pixmap, 0, nullptr);
    XImage* ximage = XCreateImage(display_, DefaultVisual(display_, screen_), 32, ZPixmap, 0,
                                  reinterpret_cast<char*>(argb.data()), width, height, 32, 0);
    const std::uint32_t probe = 1;
    unsigned char firstByte = 0;
    std::memcpy(&firstByte, &probe, 1);
    ximage->byte_order = firstByte == 1 ? LSBFirst : MSBFirst;
    XPutImage(display_, pixmap, gc, ximage, 0, 0, 0, 0, width, height);
    ximage->data = nullptr; // the vector owns the pixels
    XDestroyImage(ximage);
    XFreeGC(display_, gc);
    Picture source = XRenderCreatePicture(display_, pixmap, format, 0, nullptr);
    pictures_.emplace(&image, std::make_pair(pixmap, source));
    return source;
}

void XftCanvas::drawImage(const Image& image, int x, int y) {
    if (image.width <= 0 || image.height <= 0 || clip_.empty() ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height) {
        return;
    }
    Picture destination = XftDrawPicture(draw_);
    if (destination == 0) {
        return;
    }
    if (Picture source = picture(image); source != 0) {
        XRenderComposite(display_, PictOpOver, source, 0, destination, 0, 0, 0, 0, x, y,
                         static_cast<unsigned>(image.width), static_cast<unsigned>(image.height));
    }
}

} // namespace platform::x11_backend
