// Fonts by request, through fontconfig, for both Linux back ends: the design's families, with
// their metric twins where they are not installed, at an exact pixel size, weight and slant.
#pragma once

#include "platform/drawing/canvas.h"

#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>

namespace platform::fontconfig {

// The families to try, in order, for a family the window asks for (fontSubstitutes).
std::vector<std::string> fontFamilies(TextView requested);

// The pattern a request is matched by, before any substitution. The caller destroys it.
FcPattern* createFontPattern(const FontRequest& request);

} // namespace platform::fontconfig
