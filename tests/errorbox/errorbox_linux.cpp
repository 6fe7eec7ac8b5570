// The error-box program on the X back end.
#include "platform/linux/x11_backend.h"
#include "platform/runtime/run_observer.h"
#include "platform/runtime/runtime.h"
#include "tests/errorbox/errorbox_scenario.h"

int main() {
    static platform::linux_backend::X11Backend backend;
    static ScenarioObserver observer;
    platform::setRunObserver(&observer);
    // Without a display the box is written to standard error.
    backend.connect();
    platform::installBackend(&backend);
    platform::runProgram(AvvioDelloScenario());
}
