#include "platform/runtime/run_observer.h"

namespace platform {

namespace {
RunObserver* observer = nullptr;
}

RunObserver* runObserver() {
    return observer;
}

void setRunObserver(RunObserver* newObserver) {
    observer = newObserver;
}

} // namespace platform
