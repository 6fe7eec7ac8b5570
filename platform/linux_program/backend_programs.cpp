#include "platform/linux_program/backend_programs.h"

#include <cerrno>
#include <cstring>

#include <limits.h>
#include <unistd.h>

namespace platform {

const char* backendProgramName(BackendKind kind) {
    return kind == BackendKind::Wayland ? "pravelon-wayland" : "pravelon-x11";
}

std::string startBackendProgram(BackendKind kind, char** argv) {
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return std::string("/proc/self/exe: ") + std::strerror(errno);
    }
    std::string folder(self, static_cast<std::size_t>(length));
    folder.erase(folder.find_last_of('/') + 1);
    const std::string name = backendProgramName(kind);
    for (const std::string& path : {folder + name, folder + PRAVELON_BACKENDS_FROM_BIN + name}) {
        execv(path.c_str(), argv);
        if (errno != ENOENT) {
            return path + ": " + std::strerror(errno);
        }
    }
    return name + ": " + std::strerror(ENOENT);
}

} // namespace platform
