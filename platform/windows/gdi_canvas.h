// The renderer's Canvas on GDI: an off-screen 32-bit bitmap of the client area that the window
// copies to the screen in one BitBlt, so that nothing flickers.
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/windows/fonts.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <vector>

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
    // Whether the window is drawn at a DPI other than its design's. At the design's, text is
    // drawn as GDI draws it; at any other, a font that GDI draws in one-bit hinted glyphs
    // (GdiFont::oneBit) is filled from its outlines, so that its glyphs keep to their places.
    void setScaled(bool scaled) { scaled_ = scaled; }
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
    // Whether GDI draws the selected font in one bit a pixel (GdiFont::oneBit).
    bool drawsOneBit(GdiFont& font);
    const GlyphCoverage& coverage(GdiFont& font, char16_t unit);
    // The run's glyphs filled from their unhinted outlines at the design's places.
    void fillOutlines(GdiFont& font, TextView run, const std::vector<int>& positions, int x,
                      int baseline, Rgb colour);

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
    bool scaled_ = false;
    std::map<HFONT, FontMetrics> metrics_;
};

} // namespace platform::windows
