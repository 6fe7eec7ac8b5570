#include "tests/errorbox/errorbox_scenario.h"

#include "platform/runtime/runtime.h"
#include "startup/MainPravel.h"

#include <array>
#include <cstdlib>
#include <string_view>

namespace {
constexpr int RepaintStep = 51;

std::string_view scenario() {
    const char* name = std::getenv("PRAVELON_ERRORBOX_SCENARIO");
    return name == nullptr ? std::string_view() : std::string_view(name);
}

int failingStep() {
    const char* step = std::getenv("PRAVELON_ERRORBOX_STEP");
    return step != nullptr && *step != 0 ? std::atoi(step) : RepaintStep;
}

std::int32_t failingError() {
    const char* error = std::getenv("PRAVELON_ERRORBOX_ERROR");
    return error != nullptr && *error != 0 ? std::atoi(error)
                                           : platform::error_number::DiskNotReady;
}

bool failed = false;

void FaseCriticaConErrore() {
    const std::array<platform::Step, 2> passi = {
        platform::Step([] { FaseCritica = 1; }),
        platform::Step([] { platform::raiseError(platform::error_number::BadFileNameOrNumber); }),
    };
    platform::runSteps(passi, GestoreErroriMain);
}

void ErroreNonGestito() {
    platform::raiseError(platform::error_number::InvalidCall);
}
} // namespace

Avvio AvvioDelloScenario() {
    if (scenario() == "prima_attivazione") {
        return Main;
    }
    if (scenario() == "errore_non_gestito") {
        return ErroreNonGestito;
    }
    return FaseCriticaConErrore;
}

void ScenarioObserver::stepEntered(int stepNumber) {
    if (scenario() == "prima_attivazione" && stepNumber == failingStep() && !failed) {
        failed = true;
        platform::raiseError(failingError());
    }
}
