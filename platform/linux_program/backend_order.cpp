#include "platform/linux_program/backend_order.h"

#include <cstdlib>

#include <sys/stat.h>

namespace platform {

std::vector<BackendKind>
backendsToTry(const std::function<std::optional<std::string>(const char*)>& variable,
              const std::function<bool(const std::string&)>& exists) {
    auto set = [&](const char* name) -> std::optional<std::string> {
        auto value = variable(name);
        return value && !value->empty() ? value : std::nullopt;
    };
    if (const auto forced = set("PRAVELON_BACKEND")) {
        if (*forced == "wayland") {
            return {BackendKind::Wayland};
        }
        if (*forced == "x11") {
            return {BackendKind::X11};
        }
    }
    bool wayland = set("WAYLAND_DISPLAY").has_value();
    if (!wayland) {
        if (const auto runtime = set("XDG_RUNTIME_DIR")) {
            wayland = exists(*runtime + "/wayland-0");
        }
    }
    if (wayland) {
        return {BackendKind::Wayland, BackendKind::X11};
    }
    return {BackendKind::X11};
}

std::vector<BackendKind> backendsToTry() {
    return backendsToTry(
        [](const char* name) -> std::optional<std::string> {
            const char* value = std::getenv(name);
            return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
        },
        [](const std::string& path) {
            struct stat status {};
            return stat(path.c_str(), &status) == 0;
        });
}

} // namespace platform
