#include "platform/runtime/runtime_error.h"

#include <array>
#include <utility>

namespace platform {

namespace {
using namespace error_number;

struct Description {
    std::int32_t number;
    const char16_t* text;
};

constexpr std::array Descriptions = {
    Description{ReturnWithoutGoSub, u"Return senza GoSub"},
    Description{InvalidCall, u"Chiamata di routine o argomento non validi"},
    Description{Overflow, u"Overflow"},
    Description{OutOfMemory, u"Memoria esaurita"},
    Description{SubscriptOutOfRange, u"Indice non compreso nell'intervallo"},
    Description{ArrayLocked, u"Matrice fissa o temporaneamente bloccata"},
    Description{DivisionByZero, u"Divisione per zero"},
    Description{TypeMismatch, u"Tipo non corrispondente"},
    Description{OutOfStringSpace, u"Spazio per le stringhe esaurito"},
    Description{ExpressionTooComplex, u"Espressione troppo complessa"},
    Description{CannotPerformOperation, u"Impossibile eseguire l'operazione richiesta"},
    Description{UserInterrupt, u"Interruzione da parte dell'utente"},
    Description{ResumeWithoutError, u"Resume senza errore"},
    Description{DeviceTimeout, u"Timeout del dispositivo"},
    Description{DeviceError, u"Errore del dispositivo"},
    Description{OutOfPaper, u"Carta esaurita"},
    Description{OutOfStackSpace, u"Spazio dello stack esaurito"},
    Description{ProcedureNotDefined, u"Sub o Function non definita"},
    Description{LibraryLoadFailed, u"Errore durante il caricamento della libreria"},
    Description{BadCallingConvention, u"Convenzione di chiamata della libreria non valida"},
    Description{InternalError, u"Errore interno"},
    Description{BadFileNameOrNumber, u"Nome o numero di file non valido"},
    Description{FileNotFound, u"File non trovato"},
    Description{BadFileMode, u"Modalità del file non valida"},
    Description{FileAlreadyOpen, u"File già aperto"},
    Description{DeviceIoError, u"Errore di I/O sul dispositivo"},
    Description{FileAlreadyExists, u"File già esistente"},
    Description{BadRecordLength, u"Lunghezza del record non valida"},
    Description{DiskFull, u"Disco pieno"},
    Description{InputPastEndOfFile, u"Input oltre la fine del file"},
    Description{BadRecordNumber, u"Numero di record non valido"},
    Description{TooManyFiles, u"Troppi file"},
    Description{DeviceUnavailable, u"Dispositivo non disponibile"},
    Description{PermissionDenied, u"Autorizzazione negata"},
    Description{DiskNotReady, u"Disco non pronto"},
    Description{DiskMediaError, u"Errore del supporto del disco"},
    Description{CannotRenameAcrossDrives, u"Impossibile rinominare con un'unità diversa"},
    Description{PathFileAccessError, u"Errore di accesso al percorso o al file"},
    Description{PathNotFound, u"Impossibile trovare il percorso"},
    Description{ObjectNotSet, u"Variabile oggetto o variabile del blocco With non impostata"},
    Description{ForLoopNotInitialized, u"Ciclo For non inizializzato"},
    Description{InvalidPattern, u"Criterio di ricerca non valido"},
    Description{InvalidUseOfNull, u"Uso non valido di Null"},
    Description{InvalidPicture, u"Immagine non valida"},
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
