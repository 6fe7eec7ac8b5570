#include "platform/x11/drawing.h"

namespace platform::x11_backend {

Surface::Surface(Display* display, int screen, Window window, int width, int height,
                 XftFontCache& fonts)
    : display_(display), screen_(screen), window_(window), fonts_(fonts) {
    pixmap_ = XCreatePixmap(display_, window_, static_cast<unsigned>(width),
                            static_cast<unsigned>(height),
                            static_cast<unsigned>(DefaultDepth(display_, screen_)));
    XGCValues values{};
    values.graphics_exposures = False;
    gc_ = XCreateGC(display_, window_, GCGraphicsExposures, &values);
}

Surface::~Surface() {
    canvas_.reset();
    if (gc_ != nullptr) {
        XFreeGC(display_, gc_);
    }
    if (pixmap_ != 0) {
        XFreePixmap(display_, pixmap_);
    }
}

Canvas& Surface::canvas() {
    if (!canvas_) {
        canvas_ = std::make_unique<XftCanvas>(display_, screen_, pixmap_, fonts_);
    }
    return *canvas_;
}

void Surface::present(int x, int y, int width, int height) const {
    XCopyArea(display_, pixmap_, window_, gc_, x, y, static_cast<unsigned>(width),
              static_cast<unsigned>(height), x, y);
    // The picture goes to the server before the fonts are written for the next start.
    XFlush(display_);
    fonts_.keep();
}

Drawing::Drawing(Display* display, int screen)
    : display_(display), screen_(screen), fonts_(std::make_unique<XftFontCache>(display, screen)) {
    pointer_.open(display);
}

Drawing::~Drawing() {
    fonts_.reset();
    pointer_.close();
}

std::unique_ptr<Surface> Drawing::surface(Window window, int width, int height) {
    return std::make_unique<Surface>(display_, screen_, window, width, height, *fonts_);
}

void Drawing::measure(const std::function<void(Canvas&)>& work) {
    const int depth = DefaultDepth(display_, screen_);
    Pixmap scratch =
        XCreatePixmap(display_, RootWindow(display_, screen_), 1, 1, static_cast<unsigned>(depth));
    {
        XftCanvas canvas(display_, screen_, scratch, *fonts_);
        work(canvas);
    }
    XFreePixmap(display_, scratch);
}

} // namespace platform::x11_backend
