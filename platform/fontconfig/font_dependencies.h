// What the fonts fontconfig resolved depend on: its configuration files and the folders they sit
// in, the font folders it read, the font files chosen, the environment that steers it and what
// the display tells it (DPI, antialiasing, subpixel order...). Taken after a full start, checked
// at the next one: when every part is as it was, the fonts resolved then still stand.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

namespace platform::fontconfig {

struct FileState {
    std::string path;
    // "missing", or the modification time (nanoseconds) and size of what is there.
    std::string state;
    friend bool operator==(const FileState&, const FileState&) = default;
};

// The file's state now.
FileState fileState(const std::string& path);

struct FontDependencies {
    // The environment fontconfig reads, the locale, and the display's defaults, as one text.
    std::string settings;
    std::vector<FileState> files;
    friend bool operator==(const FontDependencies&, const FontDependencies&) = default;
};

// The settings part for a display whose defaults are `displayDefaults` (a pattern's text).
std::string fontSettings(const std::string& displayDefaults);

// Everything `config` was built from, with the files of the fonts chosen (`fontFiles`).
FontDependencies collectDependencies(FcConfig* config, const std::string& displayDefaults,
                                     const std::vector<std::string>& fontFiles);

// True when every file is as `kept` records it.
bool filesUnchanged(const FontDependencies& kept);
// True when the settings are too.
bool unchanged(const FontDependencies& kept, const std::string& displayDefaults);

} // namespace platform::fontconfig
