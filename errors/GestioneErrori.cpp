#include "errors/GestioneErrori.h"

#include "startup/MainPravel.h"

#include <algorithm>
#include <array>
#include <initializer_list>

using namespace platform;

namespace {
constexpr std::int32_t StileMessaggio = 48; // exclamation icon, one OK button
constexpr TextView TitoloMessaggio = u"VARELO";
constexpr TextView ChiusuraNonCritica = u"Premere il Tasto «OK» per CONTINUARE! ";
constexpr TextView ChiusuraCritica = u"Registrare la situazione e CHIAMARE L'ASSISTENZA!";

// Operations during which a missing file is an expected outcome.
constexpr std::array<Integer, 10> OperazioniFileFacoltativo = {100, 140, 150, 170, 180,
                                                               185, 186, 187, 260, 600};

struct TestoSpecifico {
    std::initializer_list<Long> errori;
    TextView testo;
};

const std::array<TestoSpecifico, 9>& TestiSpecifici() {
    static const std::array<TestoSpecifico, 9> testi = {{
        {{25}, u"ERRORE: Stampante SPENTA o GUASTO HARDWARE !"},
        {{27}, u"ERRORE:  La Stampante e` SENZA CARTA !"},
        {{68, 57, 24}, u"ERRORE: Dispositivo (Drive, Stampante,..) NON DISPONIBILE !"},
        {{53}, u"ERRORE: Assenza di un FILE necessario sul DISCO  in USO !"},
        {{67, 61}, u"ERRORE:  Il Disco in uso e` TROPPO PIENO!"},
        {{70}, u"ERRORE: Il Disco in uso e` PROTETTO da SCRITTURA !"},
        {{71}, u"ERRORE: Il Drive da usare e` APERTO o VUOTO !"},
        {{72}, u"ERRORE: Il Disco in uso risulta ROVINATO !"},
        {{76}, u"ERRORE: Assenza di una Directory necessaria sul DISCO in USO !"},
    }};
    return testi;
}

bool Tra(Long N, std::initializer_list<Long> numeri) {
    return std::find(numeri.begin(), numeri.end(), N) != numeri.end();
}

bool FileFacoltativo(Integer C) {
    return std::find(OperazioniFileFacoltativo.begin(), OperazioniFileFacoltativo.end(), C) !=
           OperazioniFileFacoltativo.end();
}

bool OperazioneSilenziosa(Integer C) {
    return (C >= 110 && C <= 119) || (C >= 2000 && C <= 2009);
}

bool ErroreSilenzioso(Long N, Integer C) {
    return (N == 5 && C == 100) || (N == 5 && C == 150) || (N == 53 && FileFacoltativo(C)) ||
           (N == 70 && C == 610) || (N == 71 && C == 600) || OperazioneSilenziosa(C);
}

Text TestoMessaggio(Long N, Integer C, const Text& D) {
    for (const auto& specifico : TestiSpecifici()) {
        if (Tra(N, specifico.errori)) {
            return Text(specifico.testo) + u" (" + decimal(C) + u")";
        }
    }
    return u" ERRORE " + decimal(N) + u"/" + decimal(C) + u": " + D + CarriageReturn +
           Text(FaseCritica != 0 ? ChiusuraCritica : ChiusuraNonCritica);
}

void Segnala(Long N, Integer C, const Text& D) {
    beep();
    messageBox(TestoMessaggio(N, C, D), StileMessaggio, Text(TitoloMessaggio));
}

// The decision table, row by row; the first row that holds decides.
void Decidi(Long N, Integer C) {
    if (N == 5 && (C == 100 || C == 150)) {
        ChiamataNonValida = 1;
        AzioneErrore = 2;
    } else if (N == 25 || N == 27) {
        AzioneErrore = 1;
    } else if (Tra(N, {68, 57, 24})) {
        AzioneErrore = 3;
    } else if (N == 53 && FileFacoltativo(C)) {
        FilePresente = 0;
        AzioneErrore = 2;
    } else if (N == 53 || Tra(N, {67, 61})) {
        AzioneErrore = 3;
    } else if (N == 70 && C == 610) {
        UnitaNonPronta = 1;
        AzioneErrore = 2;
    } else if (N == 70) {
        AzioneErrore = 1;
    } else if (N == 71 && C == 600) {
        UnitaNonPronta = 1;
        AzioneErrore = 2;
    } else if (N == 71 || N == 72) {
        AzioneErrore = 1;
    } else if (OperazioneSilenziosa(C)) {
        AzioneErrore = 2;
    } else if (FaseCritica != 0) {
        endProgram(ExitStatus::EndedByError);
    } else {
        AzioneErrore = 3;
    }
}
} // namespace

void GestisciErrore() {
    const Long N = currentError().number;
    const Text D = currentError().description;
    const Integer C = CodiceOperazione;

    if (Tra(N, {57, 55, 54, 52, 24})) {
        closeAllFiles();
    }
    if (Tra(N, {72, 68, 67, 61, 58})) {
        closeAllFiles();
    }
    if (!ErroreSilenzioso(N, C)) {
        Segnala(N, C, D);
    }
    Decidi(N, C);
}
