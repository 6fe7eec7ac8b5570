// Module GestioneErrori: the one place where run-time errors are judged, reported and answered
// with the action that the failing procedure takes.
#pragma once

void GestisciErrore();
