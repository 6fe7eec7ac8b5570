// The families that stand in for a font the window asks for, the same on every system: the
// metric twins of the design's faces first, so that the text lays out as designed.
#pragma once

#include "platform/runtime/text.h"

#include <vector>

namespace platform {

// The families to try for `requested`, in order: the family itself, then its substitutes.
std::vector<Text> fontSubstitutes(TextView requested);

} // namespace platform
