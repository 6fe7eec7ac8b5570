#include "platform/fontconfig/resolved_fonts_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fontconfig {

namespace {

constexpr std::string_view Heading = "pravelon resolved fonts 1\n";
// Far more than any start resolves; a larger file is not ours.
constexpr std::size_t MaxFileBytes = 4 * 1024 * 1024;

std::string checksum(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char digits[17] = {};
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

bool oneField(const std::string& text) {
    return text.find_first_of("\t\n") == std::string::npos;
}

bool makeFolder(const std::string& path) {
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

std::string resolvedFontsPath(const std::string& name) {
    std::string base;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/') {
        base = cache;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        base = std::string(home) + "/.cache";
    } else {
        return {};
    }
    return base + "/pravelon/fonts-" + name;
}

std::string serialize(const ResolvedFonts& fonts) {
    std::string text(Heading);
    text += "settings\t" + fonts.dependencies.settings + "\n";
    for (const FileState& file : fonts.dependencies.files) {
        text += "file\t" + file.state + "\t" + file.path + "\n";
    }
    for (const auto& [request, pattern] : fonts.patterns) {
        text += "font\t" + request + "\t" + pattern + "\n";
    }
    for (const auto& [file, characters] : fonts.characters) {
        text += "chars\t" + file + "\t" + characters + "\n";
    }
    return text + "end\t" + checksum(text) + "\n";
}

std::optional<ResolvedFonts> parseResolvedFonts(const std::string& text) {
    if (text.size() > MaxFileBytes || text.compare(0, Heading.size(), Heading) != 0 ||
        text.empty() || text.back() != '\n') {
        return std::nullopt;
    }
    const auto endLine = text.rfind("end\t", text.size() - 1);
    if (endLine == std::string::npos || (endLine > 0 && text[endLine - 1] != '\n') ||
        text.compare(endLine + 4, std::string::npos, checksum(text.substr(0, endLine)) + "\n") !=
            0) {
        return std::nullopt;
    }
    ResolvedFonts fonts;
    bool settings = false;
    std::size_t at = Heading.size();
    while (at < endLine) {
        const auto lineEnd = text.find('\n', at);
        const std::string line = text.substr(at, lineEnd - at);
        at = lineEnd + 1;
        const auto tab = line.find('\t');
        const auto second = tab == std::string::npos ? tab : line.find('\t', tab + 1);
        const std::string kind = line.substr(0, tab);
        if (kind == "settings" && tab != std::string::npos && !settings) {
            fonts.dependencies.settings = line.substr(tab + 1);
            settings = true;
        } else if ((kind == "file" || kind == "font" || kind == "chars") &&
                   second != std::string::npos) {
            std::string first = line.substr(tab + 1, second - tab - 1);
            std::string last = line.substr(second + 1);
            if (kind == "file") {
                fonts.dependencies.files.push_back({std::move(last), std::move(first)});
            } else if (kind == "chars") {
                fonts.characters[std::move(first)] = std::move(last);
            } else {
                fonts.patterns[std::move(first)] = std::move(last);
            }
        } else {
            return std::nullopt;
        }
    }
    if (!settings) {
        return std::nullopt;
    }
    return fonts;
}

std::optional<ResolvedFonts> readResolvedFonts(const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::string text;
    char buffer[16384];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= MaxFileBytes) {
        text.append(buffer, got);
    }
    std::fclose(file);
    return parseResolvedFonts(text);
}

bool writeResolvedFonts(const std::string& path, const ResolvedFonts& fonts) {
    if (path.empty() || !oneField(fonts.dependencies.settings)) {
        return false;
    }
    for (const FileState& file : fonts.dependencies.files) {
        if (!oneField(file.path) || !oneField(file.state)) {
            return false;
        }
    }
    for (const auto* map : {&fonts.patterns, &fonts.characters}) {
        for (const auto& [key, text] : *map) {
            if (!oneField(key) || !oneField(text)) {
                return false;
            }
        }
    }
    const std::string folder = path.substr(0, path.find_last_of('/'));
    if (!makeFolder(folder.substr(0, folder.find_last_of('/'))) || !makeFolder(folder)) {
        return false;
    }
    std::string temporary = path + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        return false;
    }
    const std::string text = serialize(fonts);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(descriptor, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    const bool closed = close(descriptor) == 0;
    if (written != text.size() || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace platform::fontconfig
