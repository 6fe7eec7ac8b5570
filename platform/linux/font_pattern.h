// The fontconfig pattern of a font request (shared by the matcher and the Xft canvas).
#pragma once

#include "platform/drawing/canvas.h"

#include <fontconfig/fontconfig.h>

namespace platform::linux_backend {

// The caller destroys the pattern.
FcPattern* createFontPattern(const FontRequest& request);

} // namespace platform::linux_backend
