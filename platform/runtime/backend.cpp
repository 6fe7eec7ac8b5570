#include "platform/runtime/backend.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
Backend* installed = nullptr;
}

Backend& backend() {
    if (installed == nullptr) {
        std::fputs("pravelon: no run-time back end is installed\n", stderr);
        std::abort();
    }
    return *installed;
}

Backend* installedBackend() {
    return installed;
}

void installBackend(Backend* backend) {
    installed = backend;
}

} // namespace platform
