// How the program ended: the process's exit status. The program's modules end it through
// endProgram (runtime.h); the back ends exit with it.
#pragma once

namespace platform {

enum class ExitStatus : int {
    UserEnded = 0,      // the close button, or the window closed through its frame
    EndedByError = 1,   // the error routine or a handler gave up
    UnhandledError = 2, // an error no handler took
};

} // namespace platform
