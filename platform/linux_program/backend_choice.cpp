#include "platform/linux_program/backend_choice.h"

#include "platform/runtime/runtime.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/x11/x11_backend.h"

#include <cstdio>

namespace platform {

int runOnChosenBackend(void (*startup)(), WithoutDisplay without) {
    static wayland_backend::WaylandBackend wayland;
    static linux_backend::X11Backend x11;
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
