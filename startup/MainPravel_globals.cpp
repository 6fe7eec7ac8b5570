#include "startup/MainPravel.h"

Integer CodiceOperazione = 0;
Integer FaseCritica = 0;
Integer AzioneErrore = 0;
Integer FilePresente = 0;
Integer UnitaNonPronta = 0;
Integer ChiamataNonValida = 0;

platform::Date DataOdierna{};
Long NumeroDataOdierna = 0;
std::array<platform::Text, PosizioniTabellaCaratteri> TabellaCaratteri{};
platform::Text DirectoryWindows;
platform::Text PercorsoProgramma;
platform::Text DriveSistema;
platform::Text DrivePredefinito;
