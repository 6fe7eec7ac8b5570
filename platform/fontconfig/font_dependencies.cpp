#include "platform/fontconfig/font_dependencies.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <set>

#include <sys/stat.h>

namespace platform::fontconfig {

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

void addList(FcStrList* list, std::set<std::string>& paths) {
    if (list == nullptr) {
        return;
    }
    while (FcChar8* path = FcStrListNext(list)) {
        paths.insert(reinterpret_cast<const char*>(path));
    }
    FcStrListDone(list);
}

// The places a user's configuration may be read from, present or not: creating one must be
// seen at the next start.
void addUserPlaces(std::set<std::string>& paths) {
    const std::string home = variable("HOME");
    std::string configHome = variable("XDG_CONFIG_HOME");
    if (configHome.empty() && !home.empty()) {
        configHome = home + "/.config";
    }
    if (!configHome.empty()) {
        paths.insert(configHome + "/fontconfig");
        paths.insert(configHome + "/fontconfig/fonts.conf");
        paths.insert(configHome + "/fontconfig/conf.d");
    }
    if (!home.empty()) {
        paths.insert(home + "/.fonts.conf");
        paths.insert(home + "/.fonts.conf.d");
        paths.insert(home + "/.fonts");
    }
}

} // namespace

FileState fileState(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return {path, "missing"};
    }
    return {path, std::to_string(static_cast<long long>(status.st_mtim.tv_sec)) + "." +
                      std::to_string(static_cast<long long>(status.st_mtim.tv_nsec)) + " " +
                      std::to_string(static_cast<long long>(status.st_size))};
}

std::string fontSettings(const std::string& displayDefaults) {
    std::string settings;
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "FC_LANG",
                             "LANGUAGE", "LANG", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "HOME",
                             "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
        settings += name;
        settings += '=';
        settings += variable(name);
        settings += ';';
    }
    settings += "display=" + displayDefaults;
    return settings;
}

FontDependencies collectDependencies(FcConfig* config, const std::string& displayDefaults,
                                     const std::vector<std::string>& fontFiles) {
    std::set<std::string> paths;
    std::set<std::string> configFiles;
    addList(FcConfigGetConfigFiles(config), configFiles);
    for (const std::string& file : configFiles) {
        paths.insert(file);
        paths.insert(parentOf(file)); // a file added beside it (conf.d)
    }
    addList(FcConfigGetConfigDirs(config), paths);
    addList(FcConfigGetFontDirs(config), paths);
    addUserPlaces(paths);
    paths.insert(fontFiles.begin(), fontFiles.end());
    FontDependencies dependencies{fontSettings(displayDefaults), {}};
    for (const std::string& path : paths) {
        if (!path.empty()) {
            dependencies.files.push_back(fileState(path));
        }
    }
    return dependencies;
}

bool unchanged(const FontDependencies& kept, const std::string& displayDefaults) {
    return kept.settings == fontSettings(displayDefaults) && filesUnchanged(kept);
}

bool filesUnchanged(const FontDependencies& kept) {
    return std::all_of(kept.files.begin(), kept.files.end(),
                       [](const FileState& file) { return fileState(file.path) == file; });
}

} // namespace platform::fontconfig
