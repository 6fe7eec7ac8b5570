// A run of the program that fails in its critical phase: an error that no table expects (52,
// bad file name or number) reaches the real GestisciErrore through a protected step, which
// shows its message box through the installed back end and ends the program. The window tests
// of both systems drive it.
#pragma once

void FaseCriticaConErrore();
