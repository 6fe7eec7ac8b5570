// A canvas over XRGB memory that fills and draws pictures; its text is measured by a plain
// rule (half the em a character) and not drawn. It keeps the windows working where no font
// renderer is linked.
#pragma once

#include "platform/drawing/canvas.h"

#include <cstdint>

namespace platform::wayland_backend {

class PlainCanvas final : public Canvas {
  public:
    PlainCanvas(std::uint32_t* pixels, int width, int height, int stride);

    void setClip(const PixelRect& clip) override;
    void fillRect(const PixelRect& rect, Rgb colour) override;
    FontMetrics fontMetrics(const FontRequest& font) override;
    int textWidth(const FontRequest& font, TextView run) override;
    void drawText(const FontRequest& font, TextView run, int x, int top, Rgb colour) override;
    void drawImage(const Image& image, int x, int y) override;

  private:
    std::uint32_t* pixels_;
    int width_;
    int height_;
    int stride_; // in pixels
    PixelRect clip_;
};

} // namespace platform::wayland_backend
