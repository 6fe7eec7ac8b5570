// The text runs of the main window, as the baselines of the start-up benchmark draw them: each
// caption line (and the general notes) at its control's corner, in its control's font.
#pragma once

#include "platform/form.h"
#include "platform/runtime/text.h"

#include <string>
#include <vector>

namespace bench {

inline constexpr int TwipsPerPixel = 15; // at 96 DPI

struct TextRun {
    const platform::FontSpec* font;
    int pixelSize;
    std::string utf8;
    int x;
    int lineIndex; // line of its control, from 0; the baseline's own font gives the height
    int top;
};

struct BaselineLayout {
    int clientWidth;
    int clientHeight;
    int notesX, notesY, notesWidth, notesHeight;
    std::vector<TextRun> runs;
};

// The family a baseline asks its system for: the program's own first substitute for it.
std::string substituteFamily(platform::TextView family);

BaselineLayout mainWindowTextRuns();

} // namespace bench
