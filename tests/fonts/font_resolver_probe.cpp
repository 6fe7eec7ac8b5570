// A start of the program's fonts without a window: resolves the requests of the command line
// ("Arial:17:700:italic" ...) as a back end does at 96 DPI, keeps them as after the first paint,
// and prints for each whether the kept file answered, its family, hint style and file.
#include "platform/fontconfig/font_resolver.h"
#include "platform/runtime/text.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace {

void resolve(int argc, char** argv) {
    platform::fontconfig::FontResolver resolver("probe", [](FcPattern* pattern) {
        FcPatternAddDouble(pattern, FC_DPI, 96.0);
        FcDefaultSubstitute(pattern);
    });
    for (int i = 1; i < argc; ++i) {
        std::istringstream fields(argv[i]);
        std::string family, size, weight, slant;
        std::getline(fields, family, ':');
        std::getline(fields, size, ':');
        std::getline(fields, weight, ':');
        std::getline(fields, slant, ':');
        const platform::Text name = platform::fromUtf8(family);
        const platform::FontRequest request{name, std::stoi(size), std::stoi(weight),
                                            slant == "italic"};
        FcPattern* match = resolver.match(request);
        if (match == nullptr) {
            std::printf("%s none\n", argv[i]);
            continue;
        }
        FcChar8* matched = nullptr;
        FcChar8* file = nullptr;
        int hintStyle = -1;
        double pixelSize = 0;
        FcPatternGetString(match, FC_FAMILY, 0, &matched);
        FcPatternGetString(match, FC_FILE, 0, &file);
        FcPatternGetInteger(match, FC_HINT_STYLE, 0, &hintStyle);
        FcPatternGetDouble(match, FC_PIXEL_SIZE, 0, &pixelSize);
        std::printf("%s %s family=%s hintstyle=%d pixelsize=%g file=%s\n", argv[i],
                    resolver.lastWasKept() ? "kept" : "matched",
                    matched != nullptr ? reinterpret_cast<const char*>(matched) : "?", hintStyle,
                    pixelSize, file != nullptr ? reinterpret_cast<const char*>(file) : "?");
        FcPatternDestroy(match);
    }
    resolver.keep();
}

} // namespace

int main(int argc, char** argv) {
    resolve(argc, argv);
    FcFini(); // fontconfig's own memory too, for the sanitizers' build
    return 0;
}
