#include "platform/fontconfig/full_configuration.h"

#include <cstdlib>

namespace platform::fontconfig {

namespace {

bool anyIn(FcStrList* list) {
    if (list == nullptr) {
        return false;
    }
    const bool any = FcStrListNext(list) != nullptr;
    FcStrListDone(list);
    return any;
}

} // namespace

FcConfig* loadFullConfiguration() {
    // fontconfig reads FC_DEBUG only in its own start: whoever asks for its messages gets them.
    if (std::getenv("FC_DEBUG") != nullptr) {
        return FcInitLoadConfigAndFonts();
    }
    if (FcConfig* config = FcConfigCreate()) {
        // The file named by FONTCONFIG_FILE, else fonts.conf, and all it includes. Not asked to
        // complain, fontconfig takes a missing file for an empty one: none read is a missing
        // one, told of by fontconfig's own start below.
        if (FcConfigParseAndLoad(config, nullptr, FcFalse) &&
            anyIn(FcConfigGetConfigFiles(config)) && anyIn(FcConfigGetCacheDirs(config)) &&
            FcConfigBuildFonts(config)) {
            return config;
        }
        FcConfigDestroy(config);
    }
    // A missing or broken configuration, or one without a cache folder.
    return FcInitLoadConfigAndFonts();
}

} // namespace platform::fontconfig
