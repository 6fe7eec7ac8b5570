// The program on Linux: the X back end under the run-time, then Main.
#include "platform/linux/x11_backend.h"
#include "platform/runtime/runtime.h"
#include "startup/MainPravel.h"

#include <cstdio>

int main() {
    static platform::linux_backend::X11Backend backend;
    if (!backend.connect()) {
        std::fprintf(stderr, "%s\n", backend.noDisplayMessage().c_str());
        return static_cast<int>(platform::ExitStatus::EndedByError);
    }
    platform::installBackend(&backend);
    platform::runProgram(Main);
}
