// The program on Linux: the Wayland or the X back end under the run-time (backend_choice.h),
// then Main.
#include "platform/linux_program/backend_choice.h"
#include "startup/MainPravel.h"

int main() {
    return platform::runOnChosenBackend(Main, platform::WithoutDisplay::Fail);
}
