#include "platform/linux_program/backend_choice.h"

#include "platform/runtime/runtime.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/x11/x11_backend.h"

#include <cstdio>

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

int runOnChosenBackend(void (*startup)(), WithoutDisplay without) {
    static wayland_backend::WaylandBackend wayland;
    static x11_backend::X11Backend x11;
    std::string whyNot;
    for (const BackendKind kind : backendsToTry()) {
        if (kind == BackendKind::Wayland) {
            if (wayland.connect()) {
                installBackend(&wayland);
                runProgram(startup);
            }
            whyNot = wayland.noDisplayMessage();
        } else {
            if (x11.connect()) {
                installBackend(&x11);
                runProgram(startup);
            }
            whyNot = x11.noDisplayMessage();
        }
    }
    if (without == WithoutDisplay::RunAnyway) {
        installBackend(&x11);
        runProgram(startup);
    }
    std::fprintf(stderr, "%s\n", whyNot.c_str());
    return static_cast<int>(ExitStatus::EndedByError);
}

} // namespace platform
