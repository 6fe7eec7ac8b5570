// The renderer's Canvas on GDI: an off-screen 32-bit bitmap of the client area that the window
// copies to the screen in one BitBlt, so that nothing flickers.
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/windows/fonts.h"

#include <windows.h>

#include <cstdint>
#include <map>

namespace platform::windows {

class GdiCanvas final : public Canvas {
  public:
    explicit GdiCanvas(FontCache& fonts);
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;
    ~GdiCanvas() override;

    // Makes the bitmap `width` x `height` (its contents are lost when the size changes).
    void resize(int width, int height);
    // Lets go of the font in use and of what it knows of the fonts, so that the font cache can
    // delete them (after a change of DPI).
    void releaseFonts();
    int width() const { return width_; }
    int height() const { return height_; }
    HDC dc() const { return dc_; }
    // The bitmap's pixels, 0x00RRGGBB, top row first.
    const std::uint32_t* pixels() const { return pixels_; }

    void setClip(const PixelRect& clip) override;
    void fillRect(const PixelRect& rect, Rgb colour) override;
    FontMetrics fontMetrics(const FontRequest& font) override;
    int textWidth(const FontRequest& font, TextView run) override;
    void drawText(const FontRequest& font, TextView run, int x, int top, Rgb colour) override;
    void drawImage(const Image& image, int x, int y) override;

  private:
    void select(const FontRequest& font);

    FontCache& fonts_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ originalBitmap_ = nullptr;
    HGDIOBJ originalFont_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    PixelRect clip_;
    HFONT selected_ = nullptr;
    std::map<HFONT, FontMetrics> metrics_;
};

} // namespace platform::windows
