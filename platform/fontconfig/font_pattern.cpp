#include "platform/fontconfig/font_pattern.h"

#include "platform/drawing/font_substitutes.h"

namespace platform::fontconfig {

std::vector<std::string> fontFamilies(TextView requested) {
    std::vector<std::string> families;
    for (const Text& family : fontSubstitutes(requested)) {
        families.push_back(toUtf8(family));
    }
    return families;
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

} // namespace platform::fontconfig
