// Fonts by request, through fontconfig: the design's families, with their metric twins where
// they are not installed, at an exact pixel size, weight and slant.
#pragma once

#include "platform/drawing/canvas.h"

#include <string>
#include <vector>

namespace platform::linux_backend {

// The families to try, in order, for a family the window asks for (fontSubstitutes).
std::vector<std::string> fontFamilies(TextView requested);

} // namespace platform::linux_backend
