#include "errors/GestioneErrori.h"
#include "startup/MainPravel.h"
#include "ui/QuadroBasePravel.h"

#include <vector>

using namespace platform;

namespace {
// One character a position of TabellaCaratteri, in table order.
constexpr TextView CaratteriTabella = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789éèhp";
static_assert(CaratteriTabella.size() == PosizioniTabellaCaratteri);

constexpr int PosizioneDriveSistema = 3;

std::vector<Step> PassiAvvio() {
    std::vector<Step> passi;
    passi.push_back([] { platform::setPointer(BusyPointer); });
    passi.push_back([] { FaseCritica = 1; });
    passi.push_back([] { DataOdierna = today(); });
    passi.push_back([] { NumeroDataOdierna = NumeroData(DataOdierna); });
    for (std::size_t posizione = 0; posizione < CaratteriTabella.size(); ++posizione) {
        passi.push_back(
            [posizione] { TabellaCaratteri[posizione] = Text(1, CaratteriTabella[posizione]); });
    }
    passi.push_back([] { DirectoryWindows = LeggiDirectoryWindows(); });
    passi.push_back([] { PercorsoProgramma = executableFolder(); });
    passi.push_back([] { DriveSistema = TabellaCaratteri[PosizioneDriveSistema - 1] + u":"; });
    passi.push_back([] { DrivePredefinito = DriveSistema; });
    passi.push_back([] { loadForm(QuadroBasePravel); });
    passi.push_back([] { showForm(QuadroBasePravel); });
    passi.push_back([] { repaintForm(QuadroBasePravel); });
    passi.push_back([] { platform::setPointer(DefaultPointer); });
    return passi;
}

} // namespace

Resume EseguiAzioneErrore() {
    if (AzioneErrore == 1) {
        return Resume::RetryStep;
    }
    if (AzioneErrore == 2) {
        return Resume::NextStep;
    }
    if (AzioneErrore == 3) {
        if (FaseCritica == 1) {
            endProgram(ExitStatus::EndedByError);
        }
        return Resume::LeaveProcedure;
    }
    endProgram(ExitStatus::EndedByError);
}

Resume GestoreErroriMain() {
    GestisciErrore();
    return EseguiAzioneErrore();
}

void Main() {
    static const std::vector<Step> passi = PassiAvvio();
    runSteps(passi, GestoreErroriMain);
}
