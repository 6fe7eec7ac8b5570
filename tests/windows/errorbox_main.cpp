// A run of the program that fails in its critical phase: an error that no table expects (52,
// bad file name or number) reaches the real GestisciErrore through a protected step, which
// shows its message box through the Win32 back end and ends the program. The window tests
// drive it.
#include "errors/GestioneErrori.h"
#include "platform/runtime.h"
#include "platform/windows/windows_backend.h"
#include "startup/MainPravel.h"

#include <windows.h>

#include <array>

namespace {
constexpr std::int32_t BadFileNameOrNumber = 52;

void FaseCriticaConErrore() {
    const std::array<platform::Step, 2> passi = {
        platform::Step([] { FaseCritica = 1; }),
        platform::Step([] { platform::raiseError(BadFileNameOrNumber); }),
    };
    platform::runSteps(passi, [] {
        GestisciErrore();
        return EseguiAzioneErrore();
    });
}
} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    static platform::windows::WindowsBackend backend(instance);
    platform::runProgram(FaseCriticaConErrore);
}
