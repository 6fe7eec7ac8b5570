#include "platform/windows/fonts.h"

#include "platform/windows/wide_text.h"

namespace platform::windows {

namespace {

int CALLBACK noteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0; // one face is enough
}

bool systemHasFamily(const std::wstring& family) {
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    if (family.size() >= LF_FACESIZE) {
        return false;
    }
    family.copy(query.lfFaceName, family.size());
    bool found = false;
    const HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &query, noteFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

} // namespace

std::vector<std::wstring> fontFamilies(TextView requested) {
    const std::wstring family = toWide(requested);
    // Metric twins keep the text laid out as designed (Wine, and Linux fonts seen through it);
    // the banner's display face falls back to a heavy book serif.
    if (requested == u"Times New Roman") {
        return {family, L"Liberation Serif", L"Tinos", L"DejaVu Serif"};
    }
    if (requested == u"Arial") {
        return {family, L"Liberation Sans", L"Arimo", L"DejaVu Sans"};
    }
    if (requested == u"Elephant") {
        return {family, L"C059", L"Century Schoolbook L", L"Century Schoolbook", L"Georgia", L"Liberation Serif",
                L"Times New Roman"};
    }
    return {family, L"Liberation Sans", L"Arial"};
}

const std::wstring& FontCache::faceFor(TextView family) {
    const std::u16string key(family);
    auto found = faces_.find(key);
    if (found == faces_.end()) {
        const std::vector<std::wstring> candidates = fontFamilies(family);
        std::wstring face = candidates.front();
        for (const std::wstring& candidate : candidates) {
            if (systemHasFamily(candidate)) {
                face = candidate;
                break;
            }
        }
        found = faces_.emplace(key, face).first;
    }
    return found->second;
}

HFONT FontCache::font(const FontRequest& request) {
    const Key key{std::u16string(request.family), request.pixelSize, request.weight, request.italic};
    const auto found = fonts_.find(key);
    if (found != fonts_.end()) {
        return found->second;
    }
    const std::wstring& face = faceFor(request.family);
    // A negative height asks for the em size rather than the cell height.
    const HFONT font = CreateFontW(-request.pixelSize, 0, 0, 0, request.weight, request.italic ? TRUE : FALSE, FALSE,
                                   FALSE, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    fonts_.emplace(key, font);
    return font;
}

FontCache::~FontCache() {
    for (const auto& [key, font] : fonts_) {
        if (font != nullptr) {
            DeleteObject(font);
        }
    }
}

} // namespace platform::windows
