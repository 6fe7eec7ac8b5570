// Where each character of a control's spoken text is drawn, for a screen reader's review of the
// screen: the character's box and the drawn lines the text falls into. Where the spoken text is
// the caption, each character is placed where the renderer draws it; where the caption is
// written for the eye ("A S S I S T E N Z A" read "Assistenza"), the spoken characters share
// the drawn lines' width evenly.
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/drawing/renderer.h"

#include <vector>

namespace platform {

struct TextGeometry {
    // One a character (code point) of the spoken text, in client pixels; a character that is
    // not drawn (a line break, the blanks at a wrap) is an empty box where the line ends.
    std::vector<PixelRect> characters;
    // The character where each drawn line begins; the first is 0. A line's break belongs to it.
    std::vector<int> lineStarts;
};

TextGeometry layOutSpokenText(Canvas& measure, const FormRenderer& renderer,
                              const RenderState& state, const ControlDescription& description,
                              int control, TextView spoken);

} // namespace platform
