// Module MainPravel: the shared state of the program, its start-up and its system helpers.
#pragma once

#include "platform/runtime/runtime.h"

#include <array>
#include <cstdint>

using Integer = std::int16_t;
using Long = std::int32_t;

// Error protocol between a protected step, GestisciErrore and the step's handler.
extern Integer CodiceOperazione;
extern Integer FaseCritica;
extern Integer AzioneErrore;
extern Integer FilePresente;
extern Integer UnitaNonPronta;
extern Integer ChiamataNonValida;

// Start-up values, computed once by Main.
inline constexpr int PosizioniTabellaCaratteri = 40;
extern platform::Date DataOdierna;
extern Long NumeroDataOdierna;
// Positions 1 to 40 of the table are elements 0 to 39.
extern std::array<platform::Text, PosizioniTabellaCaratteri> TabellaCaratteri;
extern platform::Text DirectoryWindows;
extern platform::Text PercorsoProgramma;
extern platform::Text DriveSistema;
extern platform::Text DrivePredefinito;

void Main();
// Main's error handler: GestisciErrore, then the action it chose.
platform::Resume GestoreErroriMain();
// The second half of Main's error handler: obeys AzioneErrore (and FaseCritica for action 3).
platform::Resume EseguiAzioneErrore();

platform::Text LeggiDirectoryWindows();
platform::Text TroncaAlNul(platform::Text S);
Long NumeroData(const platform::Variant& V);
