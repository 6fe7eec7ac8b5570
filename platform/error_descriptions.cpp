#include "platform/runtime_error.h"

#include <array>
#include <utility>

namespace platform {

namespace {
struct Description {
    std::int32_t number;
    const char16_t* text;
};

constexpr std::array Descriptions = {
    Description{3, u"Return senza GoSub"},
    Description{5, u"Chiamata di routine o argomento non validi"},
    Description{6, u"Overflow"},
    Description{7, u"Memoria esaurita"},
    Description{9, u"Indice non compreso nell'intervallo"},
    Description{10, u"Matrice fissa o temporaneamente bloccata"},
    Description{11, u"Divisione per zero"},
    Description{13, u"Tipo non corrispondente"},
    Description{14, u"Spazio per le stringhe esaurito"},
    Description{16, u"Espressione troppo complessa"},
    Description{17, u"Impossibile eseguire l'operazione richiesta"},
    Description{18, u"Interruzione da parte dell'utente"},
    Description{20, u"Resume senza errore"},
    Description{24, u"Timeout del dispositivo"},
    Description{25, u"Errore del dispositivo"},
    Description{27, u"Carta esaurita"},
    Description{28, u"Spazio dello stack esaurito"},
    Description{35, u"Sub o Function non definita"},
    Description{48, u"Errore durante il caricamento della libreria"},
    Description{49, u"Convenzione di chiamata della libreria non valida"},
    Description{51, u"Errore interno"},
    Description{52, u"Nome o numero di file non valido"},
    Description{53, u"File non trovato"},
    Description{54, u"Modalità del file non valida"},
    Description{55, u"File già aperto"},
    Description{57, u"Errore di I/O sul dispositivo"},
    Description{58, u"File già esistente"},
    Description{59, u"Lunghezza del record non valida"},
    Description{61, u"Disco pieno"},
    Description{62, u"Input oltre la fine del file"},
    Description{63, u"Numero di record non valido"},
    Description{67, u"Troppi file"},
    Description{68, u"Dispositivo non disponibile"},
    Description{70, u"Autorizzazione negata"},
    Description{71, u"Disco non pronto"},
    Description{72, u"Errore del supporto del disco"},
    Description{74, u"Impossibile rinominare con un'unità diversa"},
    Description{75, u"Errore di accesso al percorso o al file"},
    Description{76, u"Impossibile trovare il percorso"},
    Description{91, u"Variabile oggetto o variabile del blocco With non impostata"},
    Description{92, u"Ciclo For non inizializzato"},
    Description{93, u"Criterio di ricerca non valido"},
    Description{94, u"Uso non valido di Null"},
    Description{481, u"Immagine non valida"},
};
} // namespace

Text describeError(std::int32_t number) {
    if (number == 0) {
        return {};
    }
    for (const auto& entry : Descriptions) {
        if (entry.number == number) {
            return entry.text;
        }
    }
    return u"Errore definito dall'applicazione o dall'oggetto";
}

RuntimeError::RuntimeError(std::int32_t number) : RuntimeError(number, describeError(number)) {}

RuntimeError::RuntimeError(std::int32_t number, Text description)
    : number_(number), description_(std::move(description)),
      what_("errore " + std::to_string(number) + ": " + toUtf8(description_)) {}

void raiseError(std::int32_t number) {
    throw RuntimeError(number);
}

} // namespace platform
