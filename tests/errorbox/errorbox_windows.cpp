// The error-box program on the Win32 back end.
#include "platform/runtime/runtime.h"
#include "platform/windows/windows_backend.h"
#include "tests/errorbox/errorbox_scenario.h"

#include <windows.h>

namespace {
class ScenarioBackend : public platform::windows::WindowsBackend {
  public:
    using WindowsBackend::WindowsBackend;
    void enterStep(int stepNumber) override { EntraNelPasso(stepNumber); }
};
} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    static ScenarioBackend backend(instance);
    platform::runProgram(AvvioDelloScenario());
}
