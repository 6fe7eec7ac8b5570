// The error-box program on the Win32 back end.
#include "platform/runtime/run_observer.h"
#include "platform/runtime/runtime.h"
#include "platform/windows/windows_backend.h"
#include "tests/errorbox/errorbox_scenario.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    static platform::windows::WindowsBackend backend(instance);
    static ScenarioObserver observer;
    platform::setRunObserver(&observer);
    platform::runProgram(AvvioDelloScenario());
}
