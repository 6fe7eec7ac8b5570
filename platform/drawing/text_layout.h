// Laying a caption out in a box: the one rule every label, button and message box of the
// program follows.
//
// - The text is laid out from the top of the box, one line under the other, each line as high
//   as the font's ascent plus descent.
// - A carriage return starts a new line (a line feed, or a CR LF pair, does the same).
// - A line wider than the box breaks at the last blank that fits; the blanks at the break are
//   dropped. A word wider than the box breaks at the first character that does not fit.
// - Blanks at the end of a line do not make it wider than the box: a line that fits without its
//   trailing blanks keeps them, and they count when the line is aligned.
// - Each line is aligned left, right or centred in the box's width.
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/form.h"
#include "platform/runtime/text.h"

#include <vector>

namespace platform {

struct TextLine {
    Text text;
    int x = 0;   // from the box's left edge
    int top = 0; // from the box's top edge
    int width = 0;
    friend bool operator==(const TextLine&, const TextLine&) = default;
};

// The lines of `text` in a box `width` pixels wide. An empty text has no lines.
std::vector<TextLine> layoutText(Canvas& canvas, const FontRequest& font, TextView text, int width,
                                 Alignment alignment);

// The x of a line `lineWidth` wide aligned in a box `boxWidth` wide, from the box's left edge.
int alignedX(Alignment alignment, int boxWidth, int lineWidth);
// The run without the blanks at its end.
TextView withoutTrailingBlanks(TextView text);

// Draws `text` laid out in `box`. Lines whose top lies at or below the box's bottom are not
// drawn; the caller's clip cuts what reaches past the box.
void drawTextInBox(Canvas& canvas, const FontRequest& font, TextView text, const PixelRect& box,
                   Alignment alignment, Rgb colour);

} // namespace platform
