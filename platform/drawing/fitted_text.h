// A caption at any DPI shows the lines the design shows at 96 DPI. Which lines there are (where
// a line wraps, which lines the box cuts off at its bottom) is decided once, on the font's
// metrics at 96 DPI in the box's 96-DPI size. At another DPI those lines are drawn in the
// largest pixel size, up to the font's size at that DPI, at which each line that fits the
// design's box fits the scaled box too, and the lines the design shows whole stay whole above
// its bottom: a font's size at a DPI is rounded to whole pixels and its glyphs to whole
// positions, so the scaled lines are not exactly the design's lines scaled, and where the
// design has only a pixel or two to spare they would otherwise overflow.
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/drawing/text_layout.h"
#include "platform/form.h"

#include <vector>

namespace platform {

struct TextBoxSize {
    int width = 0;
    int height = 0;
};

struct FittedText {
    FontRequest font; // the font the lines are drawn in
    int lineHeight = 0;
    // From the box's top-left corner; only the lines the design shows (their top above the
    // box's bottom at 96 DPI).
    std::vector<TextLine> lines;
};

// `design` is the box at 96 DPI, `box` the same box at `dpi`.
FittedText fitText(Canvas& canvas, const FontSpec& font, TextView text, TextBoxSize design,
                   TextBoxSize box, Alignment alignment, int dpi);

} // namespace platform
