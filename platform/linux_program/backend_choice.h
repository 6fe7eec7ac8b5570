// Both back ends in one program (the error box's test program): the first of backendsToTry that
// connects.
#pragma once

#include "platform/linux_program/backend_order.h"

namespace platform {

// What the program does when no back end connects.
enum class WithoutDisplay {
    Fail,      // one line on standard error (the last back end's reason) and status 1
    RunAnyway, // runs on the X back end unconnected: its boxes go to standard error
};

// Installs the first back end of backendsToTry that connects and runs the program on it.
int runOnChosenBackend(void (*startup)(), WithoutDisplay without);

} // namespace platform
