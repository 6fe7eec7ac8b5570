// What the layout measures text by, read from a FreeType face at its current size: the same
// figures whichever back end opened the face.
#pragma once

#include "platform/drawing/canvas.h"

#include <optional>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform::fontconfig {

// A glyph's advance in pixels, unhinted: the design's metrics, which hinting would round glyph
// by glyph (and so widen a line by several pixels). None when the face cannot tell.
std::optional<double> unhintedAdvance(FT_Face face, FT_UInt glyph);

// Ascent and descent as the font's own table gives them for the screen (the Windows metrics of
// the OS/2 table), so that a face with a tall accent zone keeps its room above the capitals.
// None for a face without such a table.
std::optional<FontMetrics> windowsMetrics(FT_Face face);

} // namespace platform::fontconfig
