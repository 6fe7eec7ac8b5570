// The back ends' programs: one executable each (pravelon-x11, pravelon-wayland), so that the X
// program maps nothing of Wayland and the Wayland one nothing of Xft; `pravelon` only chooses.
#pragma once

#include "platform/linux_program/backend_order.h"

#include <string>

namespace platform {

// The executable's file name.
const char* backendProgramName(BackendKind kind);

// Replaces this process with the back end's program, with the same arguments and environment:
// found beside this process's executable, else in the installed tree's folder for them
// (PRAVELON_BACKENDS_FROM_BIN, relative to the folder of `pravelon`). Returns only when it could
// not be started, with the reason.
std::string startBackendProgram(BackendKind kind, char** argv);

} // namespace platform
