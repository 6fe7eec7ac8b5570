#include "platform/linux/fonts.h"

#include "platform/linux/font_pattern.h"

namespace platform::linux_backend {

std::vector<std::string> fontFamilies(TextView requested) {
    const std::string family = toUtf8(requested);
    // Metric twins keep the text laid out as designed; the banner's display face is replaced
    // by a heavy, high-contrast book serif of the URW set.
    if (requested == u"Times New Roman") {
        return {family, "Liberation Serif", "Tinos", "DejaVu Serif"};
    }
    if (requested == u"Arial") {
        return {family, "Liberation Sans", "Arimo", "DejaVu Sans"};
    }
    if (requested == u"Elephant") {
        return {family, "C059", "Century Schoolbook L", "Liberation Serif"};
    }
    return {family, "Liberation Sans", "DejaVu Sans"};
}

FcPattern* createFontPattern(const FontRequest& request) {
    FcPattern* pattern = FcPatternCreate();
    for (const std::string& family : fontFamilies(request.family)) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, static_cast<double>(request.pixelSize));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(request.weight));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    return pattern;
}

MatchedFont matchFont(const FontRequest& request) {
    FcPattern* pattern = createFontPattern(request);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    MatchedFont matched;
    if (match == nullptr) {
        return matched;
    }
    FcChar8* value = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch) {
        matched.family = reinterpret_cast<const char*>(value);
    }
    if (FcPatternGetString(match, FC_STYLE, 0, &value) == FcResultMatch) {
        matched.style = reinterpret_cast<const char*>(value);
    }
    if (FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch) {
        matched.file = reinterpret_cast<const char*>(value);
    }
    FcPatternDestroy(match);
    return matched;
}

} // namespace platform::linux_backend
