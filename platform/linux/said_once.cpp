#include "platform/linux/said_once.h"

#include <cstdio>
#include <set>

namespace platform::linux_backend {

namespace {

// Enough for every line the program says of its own; a peer that varies its words gets no more.
constexpr std::size_t MostLines = 32;

} // namespace

void sayOnce(const std::string& line) {
    static std::set<std::string> said;
    if (said.size() >= MostLines || !said.insert(line).second) {
        return;
    }
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace platform::linux_backend
