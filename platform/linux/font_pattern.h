// The fontconfig pattern of a font request (the font cache's, and the font tests').
#pragma once

#include "platform/drawing/canvas.h"

#include <fontconfig/fontconfig.h>

namespace platform::linux_backend {

// The caller destroys the pattern.
FcPattern* createFontPattern(const FontRequest& request);

} // namespace platform::linux_backend
