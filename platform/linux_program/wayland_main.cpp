// The program on the Wayland back end (pravelon-wayland), then Main; where no compositor answers
// and X11 may be tried, the X program in its place.
#include "platform/fontconfig/font_preparation.h"
#include "platform/linux_program/backend_programs.h"
#include "platform/runtime/backend.h"
#include "platform/runtime/exit_status.h"
#include "platform/runtime/runtime.h"
#include "platform/wayland/wayland_backend.h"
#include "startup/MainPravel.h"

#include <algorithm>
#include <cstdio>

int main(int, char** argv) {
    // The fonts made ready while the display is connected to.
    platform::fontconfig::startFontPreparation("wayland");
    static platform::wayland_backend::WaylandBackend wayland;
    if (wayland.connect()) {
        platform::installBackend(&wayland);
        platform::runProgram(Main);
    }
    std::string whyNot = wayland.noDisplayMessage();
    const auto order = platform::backendsToTry();
    if (std::find(order.begin(), order.end(), platform::BackendKind::X11) != order.end()) {
        whyNot = "pravelon: " + platform::startBackendProgram(platform::BackendKind::X11, argv);
    }
    std::fprintf(stderr, "%s\n", whyNot.c_str());
    return static_cast<int>(platform::ExitStatus::EndedByError);
}
