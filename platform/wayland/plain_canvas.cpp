#include "platform/wayland/plain_canvas.h"

namespace platform::wayland_backend {

PlainCanvas::PlainCanvas(std::uint32_t* pixels, int width, int height, int stride)
    : pixels_(pixels), width_(width), height_(height),
      stride_(stride / 4), clip_{0, 0, width, height} {}

void PlainCanvas::setClip(const PixelRect& clip) {
    clip_ = intersect(clip, PixelRect{0, 0, width_, height_});
}

void PlainCanvas::fillRect(const PixelRect& rect, Rgb colour) {
    const PixelRect area = intersect(rect, clip_);
    const std::uint32_t value = 0xff000000u | (std::uint32_t{colour.red} << 16) |
                                (std::uint32_t{colour.green} << 8) | colour.blue;
    for (int y = area.y; y < area.bottom(); ++y) {
        std::uint32_t* row = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_;
        for (int x = area.x; x < area.right(); ++x) {
            row[x] = value;
        }
    }
}

FontMetrics PlainCanvas::fontMetrics(const FontRequest& font) {
    return FontMetrics{font.pixelSize * 4 / 5, font.pixelSize / 5};
}

int PlainCanvas::textWidth(const FontRequest& font, TextView run) {
    return static_cast<int>(run.size()) * font.pixelSize / 2;
}

void PlainCanvas::drawText(const FontRequest&, TextView, int, int, Rgb) {}

void PlainCanvas::drawImage(const Image& image, int x, int y) {
    const PixelRect area = intersect(PixelRect{x, y, image.width, image.height}, clip_);
    for (int row = area.y; row < area.bottom(); ++row) {
        for (int column = area.x; column < area.right(); ++column) {
            const std::uint32_t source =
                image.pixels[static_cast<std::size_t>((row - y) * image.width + (column - x))];
            if ((source >> 24) != 0) {
                pixels_[static_cast<std::ptrdiff_t>(row) * stride_ + column] = source;
            }
        }
    }
}

} // namespace platform::wayland_backend
