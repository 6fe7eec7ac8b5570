#include "platform/drawing/fitted_text.h"

#include "platform/drawing/dpi_range.h"
#include "platform/drawing/renderer.h"

#include <algorithm>

namespace platform {

namespace {

FontRequest requestAt(const FontSpec& font, int pixelSize) {
    return FontRequest{font.family, pixelSize, font.weight, font.italic};
}

// What the design asks of one of its lines at any DPI.
struct DesignLine {
    Text text;
    bool fitsWidth = false; // its ink fits the box's width
    bool whole = false;     // it ends above the box's bottom
};

// Whether the design's lines, drawn in `font`, keep to the box as the design's do.
bool keepsToBox(Canvas& canvas, const FontRequest& font, const std::vector<DesignLine>& lines,
                TextBoxSize box) {
    const int lineHeight = canvas.fontMetrics(font).lineHeight();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int bottom = static_cast<int>(i + 1) * lineHeight;
        if (lines[i].whole ? bottom > box.height : bottom - lineHeight >= box.height) {
            return false;
        }
        if (lines[i].fitsWidth &&
            canvas.textWidth(font, withoutTrailingBlanks(lines[i].text)) > box.width) {
            return false;
        }
    }
    return true;
}

} // namespace

FittedText fitText(Canvas& canvas, const FontSpec& font, TextView text, TextBoxSize design,
                   TextBoxSize box, Alignment alignment, int dpi) {
    FittedText fitted;
    fitted.font = requestAt(font, fontPixelSize(font, DesignDpi));
    std::vector<TextLine> laidOut = layoutText(canvas, fitted.font, text, design.width, alignment);
    fitted.lineHeight = canvas.fontMetrics(fitted.font).lineHeight();
    const auto shownEnd = std::find_if(laidOut.begin(), laidOut.end(), [&](const TextLine& line) {
        return line.top >= design.height;
    });
    laidOut.erase(shownEnd, laidOut.end());
    if (dpi == DesignDpi) {
        fitted.lines = std::move(laidOut); // the design itself
        return fitted;
    }

    std::vector<DesignLine> shown;
    for (TextLine& line : laidOut) {
        const bool fitsWidth =
            canvas.textWidth(fitted.font, withoutTrailingBlanks(line.text)) <= design.width;
        shown.push_back(
            {std::move(line.text), fitsWidth, line.top + fitted.lineHeight <= design.height});
    }
    // Sizes get smaller one pixel at a time; the first that keeps to the box is taken, and the
    // smallest where none does.
    for (int size = fontPixelSize(font, dpi); size >= 1; --size) {
        fitted.font = requestAt(font, size);
        if (keepsToBox(canvas, fitted.font, shown, box)) {
            break;
        }
    }
    fitted.lineHeight = canvas.fontMetrics(fitted.font).lineHeight();
    int top = 0;
    for (DesignLine& line : shown) {
        const int width = line.text.empty() ? 0 : canvas.textWidth(fitted.font, line.text);
        fitted.lines.push_back(
            {std::move(line.text), alignedX(alignment, box.width, width), top, width});
        top += fitted.lineHeight;
    }
    return fitted;
}

} // namespace platform
