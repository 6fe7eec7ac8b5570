#include "tests/errorbox/errorbox_scenario.h"

#include "platform/runtime.h"
#include "startup/MainPravel.h"

#include <array>

namespace {
constexpr std::int32_t BadFileNameOrNumber = 52;
}

void FaseCriticaConErrore() {
    const std::array<platform::Step, 2> passi = {
        platform::Step([] { FaseCritica = 1; }),
        platform::Step([] { platform::raiseError(BadFileNameOrNumber); }),
    };
    platform::runSteps(passi, GestoreErroriMain);
}
