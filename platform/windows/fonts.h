// GDI fonts for the renderer's font requests: one HFONT per family, pixel size, weight and
// slant, made on first use. A family the system lacks is replaced by its metric twin.
#pragma once

#include "platform/canvas.h"

#include <windows.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace platform::windows {

// The families to try for `requested`, in order: the family itself, then its substitutes.
std::vector<std::wstring> fontFamilies(TextView requested);

class FontCache {
  public:
    FontCache() = default;
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    ~FontCache();

    // The font for the request, selected by no DC; valid until the cache is destroyed.
    HFONT font(const FontRequest& request);
    // The family the system gives the request (the first of fontFamilies that it has).
    const std::wstring& faceFor(TextView family);

  private:
    using Key = std::tuple<std::u16string, int, int, bool>;
    std::map<Key, HFONT> fonts_;
    std::map<std::u16string, std::wstring> faces_;
};

} // namespace platform::windows
