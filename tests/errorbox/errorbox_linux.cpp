// The error-box program on the Linux back ends, chosen as the program's.
#include "platform/linux_program/backend_choice.h"
#include "platform/runtime/run_observer.h"
#include "tests/errorbox/errorbox_scenario.h"

int main() {
    static ScenarioObserver observer;
    platform::setRunObserver(&observer);
    // Without a display the box is written to standard error.
    return platform::runOnChosenBackend(AvvioDelloScenario(), platform::WithoutDisplay::RunAnyway);
}
