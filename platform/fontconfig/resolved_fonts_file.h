// The fonts a full fontconfig start resolved, kept in a file of the user's cache for the next
// start, with what they depend on. A file that is missing, truncated, altered or of another
// format reads as nothing; writing replaces the file at once (a new file renamed over it), and a
// file that cannot be written is simply not there at the next start.
#pragma once

#include "platform/fontconfig/font_dependencies.h"

#include <map>
#include <optional>
#include <string>

namespace platform::fontconfig {

struct ResolvedFonts {
    FontDependencies dependencies;
    // Each request (fontRequestKey) and the pattern fontconfig matched for it, as text.
    std::map<std::string, std::string> patterns;
    // Each font file's characters (a pattern of its FC_CHARSET alone, as text): once for all
    // the sizes and requests of that file.
    std::map<std::string, std::string> characters;
    friend bool operator==(const ResolvedFonts&, const ResolvedFonts&) = default;
};

// Where the back end called `name` keeps its fonts: $XDG_CACHE_HOME/pravelon/fonts-NAME, else
// ~/.cache/pravelon/fonts-NAME; empty when neither variable is set.
std::string resolvedFontsPath(const std::string& name);

std::string serialize(const ResolvedFonts& fonts);
std::optional<ResolvedFonts> parseResolvedFonts(const std::string& text);

std::optional<ResolvedFonts> readResolvedFonts(const std::string& path);
// False when it could not be written (the old file, if any, stays as it was).
bool writeResolvedFonts(const std::string& path, const ResolvedFonts& fonts);

} // namespace platform::fontconfig
