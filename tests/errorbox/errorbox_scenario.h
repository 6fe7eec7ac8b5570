// Runs of the program that fail, for the window tests of both systems. The environment variable
// PRAVELON_ERRORBOX_SCENARIO chooses one:
//
// - unset or empty: an error in the critical phase that no table expects (52, bad file name or
//   number) reaches the real GestisciErrore through a protected step, which shows its message
//   box through the installed back end and ends the program (status 1);
// - "prima_attivazione": the real Main, whose step 51 (the repaint, just after the window is
//   shown) fails once with error 71, disk not ready: GestisciErrore shows its box and repeats
//   the step, start-up goes on and the window stays open; PRAVELON_ERRORBOX_STEP names another
//   step to fail, PRAVELON_ERRORBOX_ERROR another error number;
// - "errore_non_gestito": an error that no handler takes (5), whose report the platform shows
//   and after which the program ends (status 2).
#pragma once

#include "platform/runtime/run_observer.h"

// The start-up of the chosen scenario, for runProgram.
using Avvio = void (*)();
Avvio AvvioDelloScenario();

// Told by the run-time as each protected step begins: fails the chosen step once in the
// "prima_attivazione" scenario.
class ScenarioObserver : public platform::RunObserver {
  public:
    void stepEntered(int stepNumber) override;
};
