// A run of the program that fails in its critical phase: an error that no table expects (52,
// bad file name or number) reaches the real GestisciErrore through a protected step, which
// shows its message box through the X back end and ends the program. The window tests drive it.
#include "errors/GestioneErrori.h"
#include "platform/linux/x11_backend.h"
#include "platform/runtime.h"
#include "startup/MainPravel.h"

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

int main() {
    static platform::linux_backend::X11Backend backend;
    // Without a display the box is written to standard error.
    backend.connect();
    platform::installBackend(&backend);
    platform::runProgram(FaseCriticaConErrore);
}
