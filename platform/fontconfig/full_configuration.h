// fontconfig's full start: the system's and the user's configuration files, and the fonts of
// the folders they name.
#pragma once

#include <fontconfig/fontconfig.h>

namespace platform::fontconfig {

// What FcInitLoadConfigAndFonts() gives, made without its second pass over the configuration
// files that are not in use (the templates fonts.conf does not include), which serves only a
// tool's listing of them and is a third of the start. Where the configuration cannot be loaded
// as it stands, or FC_DEBUG asks for fontconfig's messages, fontconfig's own start makes it,
// with its fallback and its messages. The caller owns the result; null when fontconfig cannot
// start at all.
FcConfig* loadFullConfiguration();

} // namespace platform::fontconfig
