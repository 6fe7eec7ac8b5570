// GDI fonts for the renderer's font requests: one font per family, pixel size, weight and
// slant, made on first use. A family the system lacks is replaced by its metric twin.
//
// Text is measured and placed by the faces' design advances (scaled, unhinted), not by GDI's
// hinted widths at the pixel size: the twins share the design widths of the faces they stand
// for, so every line breaks where it was meant to, as it does with the Linux back end.
#pragma once

#include "platform/drawing/canvas.h"

#include <windows.h>

#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace platform::windows {

// The families to try for `requested`, in order (fontSubstitutes).
std::vector<std::wstring> fontFamilies(TextView requested);

// A glyph's unhinted outline filled at a pixel size: its coverage, 0 to 64 a pixel, and where it
// stands from the pen on the baseline.
struct GlyphCoverage {
    int left = 0; // from the pen
    int top = 0;  // from the baseline, up
    int width = 0;
    int height = 0;
    int pitch = 0; // bytes from one row to the next
    std::vector<unsigned char> levels;
};

struct GdiFont {
    HFONT handle = nullptr;    // at the requested pixel size
    HFONT reference = nullptr; // at the em square, where an advance is in design units
    int pixelSize = 0;
    int emSquare = 0;
    std::unordered_map<char16_t, int> advances; // design units, by UTF-16 unit
    // Whether GDI draws this font's glyphs in one-bit hinted shapes (where a font asks for that
    // at small sizes): those are wider than the places the design's advances give them, so the
    // canvas fills the glyphs' outlines itself. Unknown until first drawn.
    int oneBit = -1;
    std::unordered_map<char16_t, GlyphCoverage> coverage;
};

class FontCache {
  public:
    FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    ~FontCache();

    GdiFont& font(const FontRequest& request);
    // Deletes every font made (after a change of DPI, none of them is asked for again); none
    // may be selected into a device context then.
    void clear();
    // The family the system gives the request (the first of fontFamilies that it has).
    const std::wstring& faceFor(TextView family);
    // The pen position before each unit of `run` and after the last (run.size() + 1 values,
    // the first 0), in pixels.
    std::vector<int> positions(GdiFont& font, TextView run);

  private:
    int advance(GdiFont& font, TextView run, std::size_t index);

    using Key = std::tuple<std::u16string, int, int, bool>;
    HDC measuring_ = nullptr;
    std::map<Key, GdiFont> fonts_;
    std::map<std::u16string, std::wstring> faces_;
};

} // namespace platform::windows
