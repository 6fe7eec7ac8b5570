#include "platform/runtime/runtime.h"
#include "ui/QuadroBasePravel.h"

#include <array>

using namespace platform;

namespace {
constexpr std::array<TextView, 8> RigheNoteGenerali = {
    u" Il presente programma consente l'installazione, nel sistema operativo Windows,",
    u"  di tutte le RISORSE software necessarie all'esecuzione di qualsiasi applicazione",
    u"  prodotta dal KOV Group.",
    u"  L'installazione, in un PC, del programma «Pravelon» va eseuita SOLO UNA",
    u"  VOLTA e per sempre. NON installare nuovamente il programma se la sua imple-",
    u"  mentazione è avvenuta correttamente.",
    u"  È possibile, ora, uscire dal presente programma ed ultillizzare le applicazioni del ",
    u"  KOV Group necessarie al proprio lavoro.",
};
} // namespace

void Form_Activate() {
    Text Note;
    for (const TextView Riga : RigheNoteGenerali) {
        if (!Note.empty()) {
            Note += CarriageReturn;
        }
        Note += Riga;
    }
    setCaption(QuadroBasePravel, u"ScrittaNoteGenerali", Note);
}

void TastoChiudi_Click() {
    endProgram(ExitStatus::UserEnded);
}
