// What the start-up benchmarks share: the notes box they watch for and its colours, starting a
// command and stopping it with what it used, and the median of the figures.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

constexpr int NotesWidth = 545, NotesHeight = 158; // the notes box at 96 DPI

// The box's light grey, (224,224,224), give or take; and the text's dark.
inline bool isBoxGrey(unsigned long pixel) {
    const unsigned r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return r > 214 && r < 234 && g > 214 && g < 234 && b > 214 && b < 234;
}

inline bool isDark(unsigned long pixel) {
    return ((pixel >> 16) & 0xFF) < 96 && ((pixel >> 8) & 0xFF) < 96 && (pixel & 0xFF) < 96;
}

inline std::vector<std::string> words(const std::string& command) {
    std::istringstream in(command);
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

// A command given as "cold: PROGRAM [ARGS]" starts each time without the fonts the program
// keeps between starts: it is given a cache folder of its own ($XDG_CACHE_HOME/cold), emptied
// before each start (not timed), so that what it writes after its window shows never reaches the
// other commands' starts, nor theirs its.
struct PreparedCommand {
    std::vector<std::string> words;
    std::string cache; // the cold start's cache folder, else empty
};

inline PreparedCommand prepared(std::vector<std::string> command) {
    PreparedCommand result;
    if (!command.empty() && command.front() == "cold:") {
        command.erase(command.begin());
        if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache != 0) {
            const std::filesystem::path own = std::filesystem::path(cache) / "cold";
            std::error_code ignored;
            std::filesystem::remove_all(own, ignored);
            result.cache = own.string();
        }
    }
    result.words = std::move(command);
    return result;
}

inline pid_t start(const std::vector<std::string>& given) {
    const PreparedCommand command = prepared(given);
    const pid_t child = fork();
    if (child == 0) {
        if (!command.cache.empty()) {
            setenv("XDG_CACHE_HOME", command.cache.c_str(), 1);
        }
        std::vector<char*> argv;
        for (const auto& a : command.words) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

struct Usage {
    double cpuMilliseconds;
    long peakKilobytes;
};

// Kills the started process and gives its user and system time (with the children it waited
// for) and its peak memory.
inline Usage stop(pid_t child) {
    kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return {ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_maxrss};
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace bench
