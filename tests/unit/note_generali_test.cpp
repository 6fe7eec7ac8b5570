#include "program_fixture.h"
#include "ui/QuadroBasePravel.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace pravelon_test {
namespace {

using platform::Text;

// The eight lines of the general notes, as the window shows them: CR alone between them.
const Text NoteLines[] = {
    u" Il presente programma consente l'installazione, nel sistema operativo Windows,",
    u"  di tutte le RISORSE software necessarie all'esecuzione di qualsiasi applicazione",
    u"  prodotta dal KOV Group.",
    u"  L'installazione, in un PC, del programma \u00ABPravelon\u00BB va eseuita SOLO UNA",
    u"  VOLTA e per sempre. NON installare nuovamente il programma se la sua imple-",
    u"  mentazione \u00E8 avvenuta correttamente.",
    u"  \u00C8 possibile, ora, uscire dal presente programma ed ultillizzare le applicazioni del ",
    u"  KOV Group necessarie al proprio lavoro.",
};

Text joinedNotes() {
    Text notes = NoteLines[0];
    for (std::size_t line = 1; line < std::size(NoteLines); ++line) {
        notes += u'\r' + NoteLines[line];
    }
    return notes;
}

const Text Notes = joinedNotes();

TEST_F(ProgramTest, ActivationSetsTheNotesInOneOperation) {
    platform::loadForm(QuadroBasePravel);
    EXPECT_EQ(system.caption(u"ScrittaNoteGenerali"), std::nullopt);
    system.activate();
    system.activate();
    EXPECT_EQ(system.caption(u"ScrittaNoteGenerali"), Notes);
    const auto captions = system.eventsOf(Event::Kind::Caption);
    ASSERT_EQ(captions.size(), 2U);
    EXPECT_EQ(captions[0].text, Notes);
}

TEST_F(ProgramTest, AFailingCaptionIsAnUnhandledError) {
    platform::loadForm(QuadroBasePravel);
    system.failOperation(Operation::SetCaption, 7);
    try {
        system.activate();
        FAIL() << "the program went on";
    } catch (const ProgramEnded& ended) {
        EXPECT_EQ(ended.status, platform::ExitStatus::UnhandledError);
    }
}

TEST_F(ProgramTest, TheButtonEndsTheProgramAsTheUserWants) {
    try {
        TastoChiudi_Click();
        FAIL();
    } catch (const ProgramEnded& ended) {
        EXPECT_EQ(ended.status, platform::ExitStatus::UserEnded);
    }
}

// Each of the program's texts stands once in its sources, so a change is made in one place.
TEST(ProgramTexts, AreWrittenOnceInThePrograms) {
    std::string sources;
    for (const char* file :
         {"startup/Main.cpp", "startup/SystemHelpers.cpp", "errors/GestioneErrori.cpp",
          "ui/QuadroBasePravel_handlers.cpp", "ui/QuadroBasePravel_layout.cpp"}) {
        std::ifstream in(std::string(PRAVELON_SOURCE_DIR) + "/" + file);
        ASSERT_TRUE(in) << file;
        std::stringstream content;
        content << in.rdbuf();
        sources += content.str();
    }
    for (const char* text : {"\"VARELO\"",
                             "\" ERRORE \"",
                             "\"Premere il Tasto \u00ABOK\u00BB per CONTINUARE! \"",
                             "\"Registrare la situazione e CHIAMARE L'ASSISTENZA!\"",
                             "\"ERRORE: Stampante SPENTA o GUASTO HARDWARE !\"",
                             "\"ERRORE:  La Stampante e` SENZA CARTA !\"",
                             "\"ERRORE: Dispositivo (Drive, Stampante,..) NON DISPONIBILE !\"",
                             "\"ERRORE: Assenza di un FILE necessario sul DISCO  in USO !\"",
                             "\"ERRORE:  Il Disco in uso e` TROPPO PIENO!\"",
                             "\"ERRORE: Il Disco in uso e` PROTETTO da SCRITTURA !\"",
                             "\"ERRORE: Il Drive da usare e` APERTO o VUOTO !\"",
                             "\"ERRORE: Il Disco in uso risulta ROVINATO !\"",
                             "\"ERRORE: Assenza di una Directory necessaria sul DISCO in USO !\"",
                             "\"Pravelon (Installatore Universale)\"",
                             "\"E S C I\"",
                             "\"N O T E   G E N E R A L I\"",
                             "\"A S S I S T E N Z A\"",
                             "\"Pravelon (Installatore Universale di Risorse)\"",
                             "\"  KOV Group necessarie al proprio lavoro.\"",
                             "\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\u00E9\u00E8hp\""}) {
        std::size_t count = 0;
        for (auto at = sources.find(text); at != std::string::npos;
             at = sources.find(text, at + 1)) {
            ++count;
        }
        EXPECT_EQ(count, 1U) << text;
    }
}

} // namespace
} // namespace pravelon_test
