#include "platform/drawing/button_behaviour.h"
#include "platform/drawing/renderer.h"
#include "program_fixture.h"
#include "ui/QuadroBasePravel.h"

#include <cstring>
#include <vector>

namespace pravelon_test {
namespace {

using platform::ExitStatus;
using platform::Text;

constexpr int StepCount = 52;
using platform::error_number::DiskNotReady; // C = 0: reported, then retried
using platform::error_number::FileNotFound; // C = 0: reported, then given up
using platform::error_number::InvalidCall;  // C = 115: passed over, then the next step

std::vector<Event::Kind> kinds(const std::vector<Event>& events) {
    std::vector<Event::Kind> out;
    for (const auto& e : events) {
        out.push_back(e.kind);
    }
    return out;
}

TEST_F(ProgramTest, StartUpWithoutErrorsSetsEveryValueAndShowsTheWindow) {
    system.todayValue = platform::makeDate({2026, 12, 24}, {15, 30, 0});
    EXPECT_FALSE(runMain().has_value());

    using K = Event::Kind;
    EXPECT_EQ(kinds(system.events()),
              (std::vector<K>{K::Pointer, K::Load, K::Show, K::Caption, K::Repaint, K::Pointer}));
    EXPECT_EQ(system.events().front().number, 11);
    EXPECT_EQ(system.events().back().number, 0);
    EXPECT_TRUE(system.visible());
    EXPECT_EQ(system.form(), &QuadroBasePravel);

    EXPECT_EQ(CodiceOperazione, 0);
    EXPECT_EQ(FaseCritica, 1);
    EXPECT_EQ(AzioneErrore, 0);
    EXPECT_EQ(FilePresente, 0);
    EXPECT_EQ(UnitaNonPronta, 0);
    EXPECT_EQ(ChiamataNonValida, 0);
    EXPECT_EQ(DataOdierna, platform::makeDate({2026, 12, 24}));
    EXPECT_EQ(NumeroDataOdierna, 20261224);
    const char16_t* expected = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789éèhp";
    for (int position = 1; position <= PosizioniTabellaCaratteri; ++position) {
        EXPECT_EQ(TabellaCaratteri[position - 1], Text(1, expected[position - 1])) << position;
    }
    EXPECT_EQ(TabellaCaratteri[36], u"\u00E9");
    EXPECT_EQ(TabellaCaratteri[37], u"\u00E8");
    EXPECT_EQ(DirectoryWindows, u""); // the stand-in reports no Windows directory
    EXPECT_EQ(PercorsoProgramma, u"/opt/pravelon");
    EXPECT_EQ(DriveSistema, u"C:");
    EXPECT_EQ(DrivePredefinito, u"C:");
    for (int step = 1; step <= StepCount; ++step) {
        EXPECT_EQ(system.stepsEntered(step), 1) << step;
    }
}

TEST_F(ProgramTest, DriveStaysCWhereverWindowsLies) {
    system.windowsDirectoryQuery = [](char* buffer, std::uint32_t) {
        std::memcpy(buffer, "D:\\WINNT", 9);
        return 8U;
    };
    runMain();
    EXPECT_EQ(DirectoryWindows, u"D:\\WINNT\\");
    EXPECT_EQ(DriveSistema, u"C:");
}

TEST_F(ProgramTest, AFailingStepIsRepeatedAsOftenAsTheHandlerSays) {
    system.failStep(45, 72, 3);
    addScratchFile();
    EXPECT_FALSE(runMain().has_value());
    EXPECT_EQ(system.stepsEntered(45), 4);
    EXPECT_EQ(system.stepsEntered(46), 1);
    EXPECT_EQ(messageTexts(),
              std::vector<Text>(3, u"ERRORE: Il Disco in uso risulta ROVINATO ! (0)"));
    EXPECT_EQ(system.eventsOf(Event::Kind::FilesClosed).size(), 3U);
    EXPECT_EQ(AzioneErrore, 1);
    EXPECT_TRUE(system.visible());
    EXPECT_EQ(system.pointer(), 0);
}

TEST_F(ProgramTest, TheErrorIsClearedWhenTheStepIsResumed) {
    system.failStep(10, DiskNotReady);
    runMain();
    EXPECT_EQ(platform::currentError().number, 0);
}

// Action 2 needs an operation code under which the error is expected.
TEST_F(ProgramTest, GoingOnAfterAFailedStepLeavesItsValueUnset) {
    struct Case {
        int step;
        std::function<void(const ScriptedBackend&)> check;
    };
    const std::vector<Case> cases = {
        {45, [](const ScriptedBackend&) { EXPECT_EQ(DirectoryWindows, u""); }},
        {7,
         [](const ScriptedBackend&) {
             EXPECT_EQ(TabellaCaratteri[2], u"");
             EXPECT_EQ(DriveSistema, u":");
             EXPECT_EQ(DrivePredefinito, u":");
         }},
        {49, [](const ScriptedBackend& b) { EXPECT_EQ(b.form(), &QuadroBasePravel); }},
        {52, [](const ScriptedBackend& b) { EXPECT_EQ(b.pointer(), 11); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        resetProgramState();
        ScriptedBackend fresh;
        fresh.windowsDirectoryQuery = [](char* buffer, std::uint32_t) {
            std::memcpy(buffer, "C:\\WINDOWS", 11);
            return 10U;
        };
        CodiceOperazione = 115;
        fresh.failStep(c.step, InvalidCall);
        EXPECT_FALSE(runMain().has_value());
        EXPECT_EQ(AzioneErrore, 2);
        EXPECT_TRUE(fresh.eventsOf(Event::Kind::MessageBox).empty());
        EXPECT_EQ(fresh.stepsEntered(c.step), 1);
        EXPECT_EQ(fresh.stepsEntered(52), 1);
        EXPECT_TRUE(fresh.visible());
        c.check(fresh);
    }
}

TEST_F(ProgramTest, GivingUpInStepOneReturnsBeforeTheCriticalPhase) {
    system.failStep(1, FileNotFound);
    EXPECT_EQ(runWholeProgram(), ExitStatus::EndedByError);
    EXPECT_EQ(system.stepsEntered(2), 0);
    EXPECT_EQ(FaseCritica, 0);
    EXPECT_EQ(system.form(), nullptr);
    EXPECT_EQ(messageTexts(),
              std::vector<Text>{u"ERRORE: Assenza di un FILE necessario sul DISCO  in USO ! (0)"});
}

TEST_F(ProgramTest, GivingUpAfterStepOneEndsTheProgram) {
    system.failStep(47, FileNotFound);
    EXPECT_EQ(runMain(), ExitStatus::EndedByError);
    EXPECT_EQ(system.stepsEntered(48), 0);
    EXPECT_EQ(messageTexts().size(), 1U);
    EXPECT_EQ(system.form(), nullptr);
}

TEST_F(ProgramTest, AnUnlistedErrorInTheCriticalPhaseIsReportedAndEndsTheProgram) {
    system.failStep(3, 52);
    EXPECT_EQ(runMain(), ExitStatus::EndedByError);
    ASSERT_EQ(messageTexts().size(), 1U);
    EXPECT_EQ(messageTexts()[0], u" ERRORE 52/0: Nome o numero di file non valido\r"
                                 u"Registrare la situazione e CHIAMARE L'ASSISTENZA!");
    EXPECT_EQ(system.stepsEntered(4), 0);
}

TEST_F(ProgramTest, AnyOtherActionEndsTheProgram) {
    for (const Integer action : {Integer{0}, Integer{4}, Integer{-1}, Integer{32767}}) {
        AzioneErrore = action;
        FaseCritica = 0;
        try {
            EseguiAzioneErrore();
            ADD_FAILURE() << "action " << action << " did not end the program";
        } catch (const ProgramEnded& ended) {
            EXPECT_EQ(ended.status, ExitStatus::EndedByError);
        }
    }
}

TEST_F(ProgramTest, ActionThreeLeavesOnlyOutsideTheCriticalPhase) {
    AzioneErrore = 3;
    FaseCritica = 0;
    EXPECT_EQ(EseguiAzioneErrore(), platform::Resume::LeaveProcedure);
    FaseCritica = 1;
    EXPECT_THROW(EseguiAzioneErrore(), ProgramEnded);
}

TEST_F(ProgramTest, AnErrorWhileTheHandlerRunsIsReportedAsUnhandled) {
    system.failStep(20, 52);
    system.failOperation(Operation::MessageBox, 7);
    EXPECT_EQ(runWholeProgram(), ExitStatus::UnhandledError);
    const auto reports = system.eventsOf(Event::Kind::Unhandled);
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].number, 7);
    EXPECT_EQ(reports[0].text, u"Memoria esaurita");
    EXPECT_EQ(system.stepsEntered(20), 1);
}

TEST_F(ProgramTest, AFailingHelperCountsAsAFailureOfItsStep) {
    system.failOperation(Operation::DateToText, DiskNotReady);
    EXPECT_FALSE(runMain().has_value());
    EXPECT_EQ(system.stepsEntered(4), 2);
    EXPECT_EQ(NumeroDataOdierna, 20261224);
}

TEST_F(ProgramTest, ThePlatformOperationsOfEachStepCanFail) {
    struct Case {
        Operation operation;
        int step;
    };
    for (const Case c : {Case{Operation::SetPointer, 1}, Case{Operation::Today, 3},
                         Case{Operation::DateFromText, 4}, Case{Operation::WindowsDirectory, 45},
                         Case{Operation::ExecutableFolder, 46}, Case{Operation::LoadForm, 49},
                         Case{Operation::ShowForm, 50}, Case{Operation::RepaintForm, 51}}) {
        SCOPED_TRACE(c.step);
        resetProgramState();
        ScriptedBackend fresh;
        fresh.failOperation(c.operation, DiskNotReady);
        EXPECT_FALSE(runMain().has_value());
        EXPECT_EQ(fresh.stepsEntered(c.step), 2);
        EXPECT_EQ(fresh.eventsOf(Event::Kind::MessageBox).size(), 1U);
        EXPECT_TRUE(fresh.visible());
    }
}

// Every step, failing once, with each way out.
TEST_F(ProgramTest, EveryStepFollowsTheProtocol) {
    for (int step = 1; step <= StepCount; ++step) {
        SCOPED_TRACE(step);
        {
            resetProgramState();
            ScriptedBackend retried;
            retried.failStep(step, DiskNotReady);
            EXPECT_FALSE(runMain().has_value());
            EXPECT_EQ(retried.stepsEntered(step), 2);
            EXPECT_EQ(retried.eventsOf(Event::Kind::MessageBox).size(), 1U);
            EXPECT_EQ(retried.stepsEntered(StepCount), step == StepCount ? 2 : 1);
            EXPECT_EQ(DriveSistema, u"C:");
            EXPECT_TRUE(retried.visible());
        }
        {
            resetProgramState();
            ScriptedBackend skipped;
            CodiceOperazione = 115;
            skipped.failStep(step, InvalidCall);
            EXPECT_FALSE(runMain().has_value());
            EXPECT_EQ(skipped.stepsEntered(step), 1);
            EXPECT_EQ(skipped.stepsEntered(StepCount), 1);
            EXPECT_TRUE(skipped.eventsOf(Event::Kind::MessageBox).empty());
            EXPECT_EQ(skipped.visible(), step != 50); // step 50 shows the window
        }
        {
            resetProgramState();
            ScriptedBackend givenUp;
            givenUp.failStep(step, FileNotFound);
            const auto ended = runMain();
            // A failure in step 2 comes before FaseCritica is set, so Main is left too.
            if (step <= 2) {
                EXPECT_FALSE(ended.has_value());
                EXPECT_EQ(FaseCritica, 0);
            } else {
                EXPECT_EQ(ended, ExitStatus::EndedByError);
            }
            if (step < StepCount) {
                EXPECT_EQ(givenUp.stepsEntered(step + 1), 0);
            }
            EXPECT_EQ(givenUp.eventsOf(Event::Kind::MessageBox).size(), 1U);
        }
    }
}

TEST_F(ProgramTest, TheWindowRunsUntilTheButtonEndsTheProgram) {
    runMain();
    try {
        system.clickButton();
        FAIL() << "the button did not end the program";
    } catch (const ProgramEnded& ended) {
        EXPECT_EQ(ended.status, ExitStatus::UserEnded);
    }
}

// By the button's own input, as the user gives it: the pointer on the button at 96 DPI, Space,
// Enter. Each ends the program at its click, and only there.
TEST_F(ProgramTest, TheMouseAndTheKeysOnTheButtonEndTheProgramAtTheirClick) {
    using platform::ButtonEvent;
    using platform::ButtonKey;
    const platform::FormRenderer layout(QuadroBasePravel, 96);
    const platform::PixelRect button = layout.controlRect(layout.find(u"TastoChiudi"));
    const int x = button.x + button.width / 2;
    const int y = button.y + button.height / 2;
    const struct {
        const char* what;
        std::vector<ButtonEvent> before; // none of them ends it
        ButtonEvent click;
    } cases[] = {
        {"the pointer", {ButtonEvent::pointerDown(x, y)}, ButtonEvent::pointerUp(x, y)},
        {"Space", {ButtonEvent::keyDown(ButtonKey::Space)}, ButtonEvent::keyUp(ButtonKey::Space)},
        {"Enter", {}, ButtonEvent::keyDown(ButtonKey::Enter)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetProgramState();
        ScriptedBackend user;
        ASSERT_FALSE(runMain().has_value());
        for (const ButtonEvent& event : c.before) {
            EXPECT_NO_THROW(user.buttonInput(event));
        }
        try {
            user.buttonInput(c.click);
            ADD_FAILURE() << "the click did not end the program";
        } catch (const ProgramEnded& ended) {
            EXPECT_EQ(ended.status, ExitStatus::UserEnded);
        }
    }
}

} // namespace
} // namespace pravelon_test
