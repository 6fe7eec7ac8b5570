// `pravelon`: starts the program of the back end the session calls for (backend_order.h), in
// its place.
#include "platform/linux_program/backend_programs.h"

#include <cstdio>

int main(int, char** argv) {
    const auto order = platform::backendsToTry();
    const std::string whyNot = platform::startBackendProgram(order.front(), argv);
    std::fprintf(stderr, "pravelon: %s\n", whyNot.c_str());
    return 1;
}
