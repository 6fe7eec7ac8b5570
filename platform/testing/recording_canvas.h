// A Canvas for tests: it records every operation with the clip in force, answers with fixed,
// simple font metrics, and keeps a pixel picture of what was drawn.
//
// Metrics of a font of pixel size p: ascent round(0.8 p), descent p - ascent (a line is p
// high); every character, blanks included, is glyphWidth(p) wide, so a run's width is its
// length times that. In the pixel picture a drawn character is a solid cell, glyphWidth(p) wide
// and a line high, in the text's colour; a blank leaves its cell as it was.
#pragma once

#include "platform/drawing/canvas.h"

#include <vector>

namespace platform::testing {

struct CanvasOperation {
    enum class Kind { Fill, Text, Image };
    Kind kind = Kind::Fill;
    PixelRect clip;
    PixelRect rect; // fill: the rectangle; text: x, top, run width, line height; image: its place
    Rgb colour;     // fill, text
    Text text;      // text
    Text fontFamily;
    int fontPixelSize = 0;
    int fontWeight = 0;
    bool fontItalic = false;
};

class RecordingCanvas : public Canvas {
  public:
    // A picture of width x height pixels, all of `unpainted` until drawn on. Glyphs are
    // glyphWidthPerMille thousandths of the font's pixel size wide (at least one pixel).
    RecordingCanvas(int width, int height, int glyphWidthPerMille = 500);

    int glyphWidth(int pixelSize) const;

    void setClip(const PixelRect& clip) override;
    void fillRect(const PixelRect& rect, Rgb colour) override;
    FontMetrics fontMetrics(const FontRequest& font) override;
    int textWidth(const FontRequest& font, TextView run) override;
    void drawText(const FontRequest& font, TextView run, int x, int top, Rgb colour) override;
    void drawImage(const Image& image, int x, int y) override;

    const std::vector<CanvasOperation>& operations() const { return operations_; }
    // The text runs drawn, in order, and those whose text is `run`.
    std::vector<CanvasOperation> texts() const;
    std::vector<CanvasOperation> textsOf(TextView run) const;
    std::vector<CanvasOperation> images() const;
    // Position in operations() of the first operation of this kind drawing this text (text) or
    // filling this rectangle (fill); -1 when there is none.
    int firstIndexOf(TextView run) const;
    int firstIndexOfFill(const PixelRect& rect, Rgb colour) const;

    Rgb pixel(int x, int y) const;
    int width() const { return width_; }
    int height() const { return height_; }

    static constexpr Rgb Unpainted{1, 2, 3};

  private:
    void paint(const PixelRect& rect, Rgb colour);

    int width_;
    int height_;
    int glyphWidthPerMille_;
    PixelRect clip_;
    std::vector<Rgb> pixels_;
    std::vector<CanvasOperation> operations_;
};

} // namespace platform::testing
