// The error-box program on the X back end.
#include "platform/linux/x11_backend.h"
#include "platform/runtime/runtime.h"
#include "tests/errorbox/errorbox_scenario.h"

namespace {
class ScenarioBackend : public platform::linux_backend::X11Backend {
  public:
    void enterStep(int stepNumber) override { EntraNelPasso(stepNumber); }
};
} // namespace

int main() {
    static ScenarioBackend backend;
    // Without a display the box is written to standard error.
    backend.connect();
    platform::installBackend(&backend);
    platform::runProgram(AvvioDelloScenario());
}
