// The Canvas of the Wayland back end: pixman drawing into memory the caller gives (a wl_shm
// buffer), with FreeType glyphs from the fonts fontconfig picks. It draws what the X back end's
// canvas draws, pixel for pixel: the same faces, the same glyph rendering, the same layout of
// a run and the same compositing.
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/wayland/freetype_fonts.h"

#include <cstdint>
#include <map>
#include <vector>

#include <pixman.h>

namespace platform::wayland_backend {

// The layouts of a 32-bit pixel the canvas draws into (wl_shm's ARGB8888 and XRGB8888: native
// endian words, alpha or nothing in the top byte).
enum class PixelFormat { Xrgb8888, Argb8888 };

class PixmanCanvas : public Canvas {
  public:
    // Draws into `pixels`: `height` rows of `width` pixels, `stride` bytes from one row to the
    // next (a multiple of 4). The memory stays the caller's and must outlive the canvas; the
    // fonts are shared by every canvas. Raises run-time error 7 when pixman cannot take the
    // memory as such an image.
    PixmanCanvas(void* pixels, int width, int height, int stride, PixelFormat format,
                 FreeTypeFonts& fonts);
    ~PixmanCanvas() override;
    PixmanCanvas(const PixmanCanvas&) = delete;
    PixmanCanvas& operator=(const PixmanCanvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    void setClip(const PixelRect& clip) override;
    void fillRect(const PixelRect& rect, Rgb colour) override;
    FontMetrics fontMetrics(const FontRequest& font) override;
    int textWidth(const FontRequest& font, TextView run) override;
    void drawText(const FontRequest& font, TextView run, int x, int top, Rgb colour) override;
    // The image is premultiplied once and drawn from that copy after: it must stay unchanged,
    // at its address, for the canvas' life (the drawing layer's PictureCache keeps them so).
    void drawImage(const Image& image, int x, int y) override;

  private:
    struct Premultiplied {
        std::vector<std::uint32_t> pixels;
        pixman_image_t* image = nullptr;
    };
    // The run's glyphs at their pen positions (from 0), and the pen's end.
    double layOut(FreeTypeFont& font, TextView run, std::vector<pixman_glyph_t>* glyphs);
    pixman_image_t* source(const Image& image);

    int width_;
    int height_;
    FreeTypeFonts& fonts_;
    pixman_image_t* target_ = nullptr;
    PixelRect clip_;
    std::map<const Image*, Premultiplied> images_;
};

} // namespace platform::wayland_backend
