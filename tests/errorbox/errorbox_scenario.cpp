#include "tests/errorbox/errorbox_scenario.h"

#include "platform/runtime.h"
#include "startup/MainPravel.h"

#include <array>

void FaseCriticaConErrore() {
    const std::array<platform::Step, 2> passi = {
        platform::Step([] { FaseCritica = 1; }),
        platform::Step([] { platform::raiseError(platform::error_number::BadFileNameOrNumber); }),
    };
    platform::runSteps(passi, GestoreErroriMain);
}
