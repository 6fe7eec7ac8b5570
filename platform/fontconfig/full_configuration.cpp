#include "platform/fontconfig/full_configuration.h"

#include <cstdlib>

namespace platform::fontconfig {

namespace {

bool namesCacheFolders(FcConfig* config) {
    FcStrList* folders = FcConfigGetCacheDirs(config);
    if (folders == nullptr) {
        return false;
    }
    const bool any = FcStrListNext(folders) != nullptr;
    FcStrListDone(folders);
    return any;
}

} // namespace

FcConfig* loadFullConfiguration() {
    // fontconfig reads FC_DEBUG only in its own start: whoever asks for its messages gets them.
    if (std::getenv("FC_DEBUG") != nullptr) {
        return FcInitLoadConfigAndFonts();
    }
    if (FcConfig* config = FcConfigCreate()) {
        // The file named by FONTCONFIG_FILE, else fonts.conf, and all it includes; a missing
        // one is told of by fontconfig's own start below.
        if (FcConfigParseAndLoad(config, nullptr, FcFalse) && namesCacheFolders(config) &&
            FcConfigBuildFonts(config)) {
            return config;
        }
        FcConfigDestroy(config);
    }
    // A missing or broken configuration, or one without a cache folder.
    return FcInitLoadConfigAndFonts();
}

} // namespace platform::fontconfig
