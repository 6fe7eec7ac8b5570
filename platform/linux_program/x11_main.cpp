// The program on the X back end (pravelon-x11), then Main.
#include "platform/fontconfig/font_preparation.h"
#include "platform/runtime/backend.h"
#include "platform/runtime/exit_status.h"
#include "platform/runtime/runtime.h"
#include "platform/x11/x11_backend.h"
#include "startup/MainPravel.h"

#include <cstdio>

int main() {
    // The fonts made ready while the display is connected to.
    platform::fontconfig::startFontPreparation("x11");
    static platform::linux_backend::X11Backend x11;
    if (x11.connect()) {
        platform::installBackend(&x11);
        platform::runProgram(Main);
    }
    std::fprintf(stderr, "%s\n", x11.noDisplayMessage().c_str());
    return static_cast<int>(platform::ExitStatus::EndedByError);
}
