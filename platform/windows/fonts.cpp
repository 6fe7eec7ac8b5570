#include "platform/windows/fonts.h"

#include "platform/drawing/font_substitutes.h"
#include "platform/windows/wide_text.h"

namespace platform::windows {

namespace {

int CALLBACK noteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0; // one face is enough
}

bool systemHasFamily(HDC dc, const std::wstring& family) {
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    if (family.size() >= LF_FACESIZE) {
        return false;
    }
    family.copy(query.lfFaceName, family.size());
    bool found = false;
    EnumFontFamiliesExW(dc, &query, noteFamily, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

HFONT createFont(int emHeight, const FontRequest& request, const std::wstring& face) {
    // A negative height asks for the em size rather than the cell height.
    return CreateFontW(-emHeight, 0, 0, 0, request.weight, request.italic ? TRUE : FALSE, FALSE,
                       FALSE, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

} // namespace

std::vector<std::wstring> fontFamilies(TextView requested) {
    std::vector<std::wstring> families;
    for (const Text& family : fontSubstitutes(requested)) {
        families.push_back(toWide(family));
    }
    return families;
}

FontCache::FontCache() : measuring_(CreateCompatibleDC(nullptr)) {}

FontCache::~FontCache() {
    DeleteDC(measuring_);
    clear();
}

void FontCache::clear() {
    for (const auto& [key, font] : fonts_) {
        DeleteObject(font.handle);
        DeleteObject(font.reference);
    }
    fonts_.clear();
}

const std::wstring& FontCache::faceFor(TextView family) {
    const std::u16string key(family);
    auto found = faces_.find(key);
    if (found == faces_.end()) {
        const std::vector<std::wstring> candidates = fontFamilies(family);
        std::wstring face = candidates.front();
        for (const std::wstring& candidate : candidates) {
            if (systemHasFamily(measuring_, candidate)) {
                face = candidate;
                break;
            }
        }
        found = faces_.emplace(key, face).first;
    }
    return found->second;
}

GdiFont& FontCache::font(const FontRequest& request) {
    const Key key{std::u16string(request.family), request.pixelSize, request.weight,
                  request.italic};
    const auto found = fonts_.find(key);
    if (found != fonts_.end()) {
        return found->second;
    }
    const std::wstring& face = faceFor(request.family);
    GdiFont font;
    font.pixelSize = request.pixelSize;
    font.handle = createFont(request.pixelSize, request, face);
    SelectObject(measuring_, font.handle);
    OUTLINETEXTMETRICW outline{};
    outline.otmSize = sizeof(outline);
    const bool scalable = GetOutlineTextMetricsW(measuring_, sizeof(outline), &outline) != 0;
    if (scalable && outline.otmEMSquare > 0) {
        font.emSquare = static_cast<int>(outline.otmEMSquare);
        font.reference = createFont(font.emSquare, request, face);
    } else {
        // A bitmap face: its own widths are all there is.
        font.emSquare = request.pixelSize;
        font.reference = createFont(request.pixelSize, request, face);
    }
    SelectObject(measuring_, GetStockObject(SYSTEM_FONT));
    return fonts_.emplace(key, std::move(font)).first->second;
}

int FontCache::advance(GdiFont& font, TextView run, std::size_t index) {
    const char16_t unit = run[index];
    if (isLowSurrogate(unit) && index > 0 && isHighSurrogate(run[index - 1])) {
        return 0; // counted with its high half
    }
    const bool pair =
        isHighSurrogate(unit) && index + 1 < run.size() && isLowSurrogate(run[index + 1]);
    if (!pair) {
        const auto known = font.advances.find(unit);
        if (known != font.advances.end()) {
            return known->second;
        }
    }
    const std::wstring character = toWide(run.substr(index, pair ? 2 : 1));
    SelectObject(measuring_, font.reference);
    SIZE size{};
    GetTextExtentPoint32W(measuring_, character.data(), static_cast<int>(character.size()), &size);
    SelectObject(measuring_, GetStockObject(SYSTEM_FONT));
    if (!pair) {
        font.advances.emplace(unit, static_cast<int>(size.cx));
    }
    return static_cast<int>(size.cx);
}

std::vector<int> FontCache::positions(GdiFont& font, TextView run) {
    std::vector<int> result(run.size() + 1, 0);
    long long designUnits = 0;
    for (std::size_t i = 0; i < run.size(); ++i) {
        designUnits += advance(font, run, i);
        // Rounded to the nearest pixel from the start of the run, so that no error adds up.
        result[i + 1] = static_cast<int>((designUnits * font.pixelSize * 2 + font.emSquare) /
                                         (2LL * font.emSquare));
    }
    return result;
}

} // namespace platform::windows
