#include "errors/GestioneErrori.h"
#include "program_fixture.h"

#include <cstdio>
#include <optional>
#include <string>

namespace pravelon_test {
namespace {

using platform::Text;

constexpr int Ends = 0; // the routine ends the program instead of choosing an action
constexpr Integer NotWritten = 99;

const Text Description = u"Descrizione di prova";

Text general(const std::string& numbers, bool critical, const Text& description = Description) {
    return u" ERRORE " + Text(numbers.begin(), numbers.end()) + u": " + description + u"\r" +
           (critical ? Text(u"Registrare la situazione e CHIAMARE L'ASSISTENZA!")
                     : Text(u"Premere il Tasto «OK» per CONTINUARE! "));
}

struct Case {
    const char* name;
    Long number;
    Integer code;
    Integer critical;
    bool closesFiles;
    std::optional<Text> message; // empty: passed over in silence
    int action;
    Integer chiamataNonValida = 0;
    Integer filePresente = 1;
    Integer unitaNonPronta = 0;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class GestisciErroreTest : public ProgramTest, public ::testing::WithParamInterface<Case> {};

TEST_P(GestisciErroreTest, ClosesReportsAndDecides) {
    const Case& c = GetParam();
    CodiceOperazione = c.code;
    FaseCritica = c.critical;
    FilePresente = 1;
    AzioneErrore = NotWritten;
    addScratchFile();
    addScratchFile();
    platform::setCurrentError(
        platform::RuntimeError(c.number, c.number == 0 ? Text() : Description));

    std::optional<platform::ExitStatus> ended;
    try {
        GestisciErrore();
    } catch (const ProgramEnded& e) {
        ended = e.status;
    }

    if (c.action != Ends) { // ending the program closes every file anyway
        EXPECT_EQ(platform::fileTable().openCount(), c.closesFiles ? 0 : 2);
    }
    EXPECT_EQ(system.eventsOf(Event::Kind::FilesClosed).size(), c.closesFiles ? 1U : 0U);
    const auto boxes = system.eventsOf(Event::Kind::MessageBox);
    if (c.message) {
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes[0].text, *c.message);
        EXPECT_EQ(boxes[0].number, 48);
        EXPECT_EQ(boxes[0].title, u"VARELO");
        EXPECT_EQ(system.eventsOf(Event::Kind::Beep).size(), 1U);
        // The beep sounds before the box appears.
        EXPECT_EQ(system.events()[c.closesFiles ? 1 : 0].kind, Event::Kind::Beep);
    } else {
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(system.eventsOf(Event::Kind::Beep).empty());
    }
    if (c.action == Ends) {
        ASSERT_TRUE(ended.has_value());
        EXPECT_EQ(*ended, platform::ExitStatus::EndedByError);
        EXPECT_EQ(AzioneErrore, NotWritten);
    } else {
        EXPECT_FALSE(ended.has_value());
        EXPECT_EQ(AzioneErrore, c.action);
    }
    EXPECT_EQ(ChiamataNonValida, c.chiamataNonValida);
    EXPECT_EQ(FilePresente, c.filePresente);
    EXPECT_EQ(UnitaNonPronta, c.unitaNonPronta);
    // The routine leaves the error current for its caller.
    EXPECT_EQ(platform::currentError().number, c.number);
}

const Text Printer = u"ERRORE: Stampante SPENTA o GUASTO HARDWARE !";
const Text NoPaper = u"ERRORE:  La Stampante e` SENZA CARTA !";
const Text Device = u"ERRORE: Dispositivo (Drive, Stampante,..) NON DISPONIBILE !";
const Text NoFile = u"ERRORE: Assenza di un FILE necessario sul DISCO  in USO !";
const Text Full = u"ERRORE:  Il Disco in uso e` TROPPO PIENO!";
const Text Protected = u"ERRORE: Il Disco in uso e` PROTETTO da SCRITTURA !";
const Text DriveOpen = u"ERRORE: Il Drive da usare e` APERTO o VUOTO !";
const Text Damaged = u"ERRORE: Il Disco in uso risulta ROVINATO !";
const Text NoFolder = u"ERRORE: Assenza di una Directory necessaria sul DISCO in USO !";

// clang-format off
INSTANTIATE_TEST_SUITE_P(DecisionTable, GestisciErroreTest, ::testing::Values(
    // Rows 1 and 2: an invalid call that the operation expects.
    Case{"invalid_call_at_100", 5, 100, 1, false, std::nullopt, 2, 1},
    Case{"invalid_call_at_150", 5, 150, 1, false, std::nullopt, 2, 1},
    // Rows 3 to 5: printer and device trouble.
    Case{"printer_fault", 25, 0, 0, false, Printer + u" (0)", 1},
    Case{"out_of_paper", 27, 0, 1, false, NoPaper + u" (0)", 1},
    Case{"device_unavailable", 68, 0, 1, true, Device + u" (0)", 3},
    Case{"device_io_error", 57, 0, 0, true, Device + u" (0)", 3},
    Case{"device_timeout", 24, 7, 1, true, Device + u" (7)", 3},
    // Rows 6 and 7: a missing file, expected or not.
    Case{"file_not_found_at_100", 53, 100, 1, false, std::nullopt, 2, 0, 0},
    Case{"file_not_found_at_140", 53, 140, 0, false, std::nullopt, 2, 0, 0},
    Case{"file_not_found_at_150", 53, 150, 0, false, std::nullopt, 2, 0, 0},
    Case{"file_not_found_at_170", 53, 170, 1, false, std::nullopt, 2, 0, 0},
    Case{"file_not_found_at_180", 53, 180, 0, false, std::nullopt, 2, 0, 0},
    Case{"file_not_found_at_185", 53, 185, 0, false, std::nullopt, 2, 0, 0},
    Case{"file_not_found_at_186", 53, 186, 0, false, std::nullopt, 2, 0, 0},
    Case{"file_not_found_at_187", 53, 187, 0, false, std::nullopt, 2, 0, 0},
    Case{"file_not_found_at_260", 53, 260, 0, false, std::nullopt, 2, 0, 0},
    Case{"file_not_found_at_600", 53, 600, 1, false, std::nullopt, 2, 0, 0},
    Case{"file_not_found_unexpected", 53, 0, 0, false, NoFile + u" (0)", 3},
    Case{"file_not_found_at_601", 53, 601, 1, false, NoFile + u" (601)", 3},
    // Row 8: a full disk.
    Case{"too_many_files", 67, 0, 0, true, Full + u" (0)", 3},
    Case{"disk_full", 61, 0, 1, true, Full + u" (0)", 3},
    // Rows 9 to 13: protected, not ready, damaged.
    Case{"permission_denied_at_610", 70, 610, 1, false, std::nullopt, 2, 0, 1, 1},
    Case{"permission_denied", 70, 0, 1, false, Protected + u" (0)", 1},
    Case{"disk_not_ready_at_600", 71, 600, 0, false, std::nullopt, 2, 0, 1, 1},
    Case{"disk_not_ready_at_601", 71, 601, 0, false, DriveOpen + u" (601)", 1},
    Case{"disk_media_error", 72, 0, 1, true, Damaged + u" (0)", 1},
    // Row 14 and its range ends: everything is silent there.
    Case{"silent_range_low_end", 5, 110, 1, false, std::nullopt, 2},
    Case{"silent_range_high_end", 52, 119, 1, true, std::nullopt, 2},
    Case{"second_range_low_end", 76, 2000, 1, false, std::nullopt, 2},
    Case{"second_range_high_end", 99, 2009, 1, false, std::nullopt, 2},
    Case{"below_first_range", 5, 109, 0, false, general("5/109", false), 3},
    Case{"above_first_range", 5, 120, 0, false, general("5/120", false), 3},
    Case{"below_second_range", 5, 1999, 0, false, general("5/1999", false), 3},
    Case{"above_second_range", 5, 2010, 0, false, general("5/2010", false), 3},
    // Errors in the silent ranges that still retry or give up, without a word.
    Case{"silent_printer_fault", 25, 115, 1, false, std::nullopt, 1},
    Case{"silent_out_of_paper", 27, 115, 1, false, std::nullopt, 1},
    Case{"silent_permission_denied", 70, 2003, 1, false, std::nullopt, 1},
    Case{"silent_disk_not_ready", 71, 115, 1, false, std::nullopt, 1},
    Case{"silent_disk_media_error", 72, 115, 1, true, std::nullopt, 1},
    Case{"silent_device_timeout", 24, 115, 1, true, std::nullopt, 3},
    Case{"silent_file_not_found", 53, 115, 1, false, std::nullopt, 3},
    Case{"silent_device_io_error", 57, 2009, 1, true, std::nullopt, 3},
    Case{"silent_disk_full", 61, 110, 1, true, std::nullopt, 3},
    Case{"silent_too_many_files", 67, 115, 1, true, std::nullopt, 3},
    Case{"silent_device_unavailable", 68, 115, 1, true, std::nullopt, 3},
    // Rows 15 and 16: unlisted errors, in and out of the critical phase.
    Case{"bad_file_name", 52, 0, 0, true, general("52/0", false), 3},
    Case{"bad_file_name_critical", 52, 0, 1, true, general("52/0", true), Ends},
    Case{"bad_file_mode", 54, 0, 0, true, general("54/0", false), 3},
    Case{"file_already_open_critical", 55, 0, 1, true, general("55/0", true), Ends},
    Case{"file_already_exists", 58, 0, 0, true, general("58/0", false), 3},
    Case{"path_not_found", 76, 0, 0, false, NoFolder + u" (0)", 3},
    Case{"path_not_found_critical", 76, 0, 1, false, NoFolder + u" (0)", Ends},
    Case{"invalid_call_unexpected", 5, 0, 0, false, general("5/0", false), 3},
    Case{"invalid_call_unexpected_critical", 5, 0, 1, false, general("5/0", true), Ends},
    Case{"negative_code", 5, -1, 0, false, general("5/-1", false), 3},
    Case{"no_current_error", 0, 0, 0, false, general("0/0", false, u""), 3},
    Case{"no_current_error_critical", 0, 0, 1, false, general("0/0", true, u""), Ends},
    Case{"negative_system_error", -2147024891, 0, 0, false, general("-2147024891/0", false), 3},
    Case{"beyond_16_bits", 70000, 0, 1, false, general("70000/0", true), Ends}
), [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(ProgramTest, AnErrorWhileReportingLeavesTheRoutineWithoutADecision) {
    for (const Operation failing : {Operation::Beep, Operation::MessageBox}) {
        resetProgramState();
        AzioneErrore = NotWritten;
        platform::setCurrentError(platform::RuntimeError(52));
        system.failOperation(failing, 7);
        EXPECT_THROW(GestisciErrore(), platform::RuntimeError);
        EXPECT_EQ(AzioneErrore, NotWritten);
    }
}

TEST_F(ProgramTest, FlagsOnlyEverMoveOneWay) {
    ChiamataNonValida = 1;
    UnitaNonPronta = 1;
    FilePresente = 0;
    platform::setCurrentError(platform::RuntimeError(5));
    CodiceOperazione = 115;
    GestisciErrore();
    EXPECT_EQ(ChiamataNonValida, 1);
    EXPECT_EQ(UnitaNonPronta, 1);
    EXPECT_EQ(FilePresente, 0);
}

} // namespace
} // namespace pravelon_test
