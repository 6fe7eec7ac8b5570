// Fonts by request, through fontconfig: the design's families, with their metric twins where
// they are not installed, at an exact pixel size, weight and slant.
#pragma once

#include "platform/drawing/canvas.h"

#include <string>
#include <vector>

namespace platform::linux_backend {

// The families to try, in order, for a family the window asks for (fontSubstitutes).
std::vector<std::string> fontFamilies(TextView requested);

struct MatchedFont {
    std::string family;
    std::string style;
    std::string file;
};

// What fontconfig picks for a request, without a display (the X back end matches the same
// pattern with the display's defaults added).
MatchedFont matchFont(const FontRequest& request);

} // namespace platform::linux_backend
