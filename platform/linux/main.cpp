// The program on Linux: the Wayland or the X back end under the run-time (backend_choice.h),
// then Main.
#include "platform/linux/x11_backend.h"
#include "platform/runtime/runtime.h"
#include "platform/wayland/backend_choice.h"
#include "platform/wayland/wayland_backend.h"
#include "startup/MainPravel.h"

#include <cstdio>
#include <string>

int main() {
    static platform::wayland_backend::WaylandBackend wayland;
    static platform::linux_backend::X11Backend x11;
    std::string whyNot;
    for (const platform::BackendKind kind : platform::backendsToTry()) {
        if (kind == platform::BackendKind::Wayland) {
            if (wayland.connect()) {
                platform::installBackend(&wayland);
                platform::runProgram(Main);
            }
            whyNot = wayland.noDisplayMessage();
        } else {
            if (x11.connect()) {
                platform::installBackend(&x11);
                platform::runProgram(Main);
            }
            whyNot = x11.noDisplayMessage();
        }
    }
    std::fprintf(stderr, "%s\n", whyNot.c_str());
    return static_cast<int>(platform::ExitStatus::EndedByError);
}
