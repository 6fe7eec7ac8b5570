#include "program_fixture.h"

#include <new>

namespace pravelon_test {
namespace {

using namespace platform;

class StepEngineTest : public ProgramTest {
  protected:
    // Three steps; the second fails `failures` times with `number`.
    void run(int failures, Resume resume, Long number = 52) {
        const std::vector<Step> steps = {
            [this] { trace += "1"; },
            [this, failures, number] {
                trace += "2";
                if (failures > attempts++) {
                    raiseError(number);
                }
            },
            [this] { trace += "3"; },
        };
        runSteps(steps, [this, resume] {
            seenInHandler = currentError();
            seenTwice = currentError().number;
            trace += "h";
            return resume;
        });
    }
    std::string trace;
    int attempts = 0;
    ErrorInfo seenInHandler;
    Long seenTwice = 0;
};

TEST_F(StepEngineTest, TheThreeWaysOut) {
    run(2, Resume::RetryStep);
    EXPECT_EQ(trace, "12h2h23");
    trace.clear();
    attempts = 0;
    run(1, Resume::NextStep);
    EXPECT_EQ(trace, "12h3");
    trace.clear();
    attempts = 0;
    run(1, Resume::LeaveProcedure);
    EXPECT_EQ(trace, "12h");
}

TEST_F(StepEngineTest, TheHandlerSeesTheErrorAndResumingClearsIt) {
    run(1, Resume::NextStep, 70);
    EXPECT_EQ(seenInHandler.number, 70);
    EXPECT_EQ(seenInHandler.description, u"Autorizzazione negata");
    EXPECT_EQ(seenTwice, 70); // reading does not clear
    EXPECT_EQ(currentError().number, 0);
}

TEST_F(StepEngineTest, RunningOutOfMemoryIsError7) {
    const std::vector<Step> steps = {[] { throw std::bad_alloc(); }};
    Long seen = 0;
    runSteps(steps, [&seen] {
        seen = currentError().number;
        return Resume::NextStep;
    });
    EXPECT_EQ(seen, 7);
}

TEST_F(StepEngineTest, AnErrorInTheHandlerIsNotHandledAgain) {
    int handled = 0;
    const std::vector<Step> steps = {[] { raiseError(52); }, [] {}};
    EXPECT_THROW(runSteps(steps,
                          [&handled]() -> Resume {
                              ++handled;
                              raiseError(13);
                          }),
                 RuntimeError);
    EXPECT_EQ(handled, 1);
}

TEST_F(ProgramTest, EndingClosesEveryFile) {
    addScratchFile();
    addScratchFile();
    EXPECT_THROW(endProgram(ExitStatus::UserEnded), ProgramEnded);
    EXPECT_EQ(fileTable().openCount(), 0);
    EXPECT_EQ(system.eventsOf(Event::Kind::End).at(0).number, 0);
}

TEST_F(ProgramTest, FileNumbersAreReused) {
    const int first = addScratchFile();
    const int second = addScratchFile();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    fileTable().close(first);
    EXPECT_EQ(addScratchFile(), 1);
    closeAllFiles();
    EXPECT_EQ(system.eventsOf(Event::Kind::FilesClosed).at(0).number, 2);
}

TEST_F(ProgramTest, AnErrorEscapingAnEventHandlerIsReportedAndEnds) {
    try {
        runEntryPoint([] { raiseError(94); });
        FAIL();
    } catch (const ProgramEnded& ended) {
        EXPECT_EQ(ended.status, ExitStatus::UnhandledError);
    }
    const auto reports = system.eventsOf(Event::Kind::Unhandled);
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].number, 94);
    EXPECT_EQ(reports[0].text, u"Uso non valido di Null");
    EXPECT_EQ(unhandledErrorText(currentError()),
              u"Errore di run-time '94':\r\rUso non valido di Null");
}

TEST_F(ProgramTest, ACaptionGoesOnlyToAControlTheFormHas) {
    ControlDescription label;
    label.name = u"Etichetta";
    const ControlDescription controls[] = {label};
    FormDescription form;
    form.name = u"Prova";
    form.controls = controls;
    setCaption(form, u"Etichetta", u"testo");
    EXPECT_EQ(system.caption(u"Etichetta"), u"testo");
    EXPECT_EQ(system.form(), &form); // referring to the form loads it
    try {
        setCaption(form, u"Etichetta2", u"testo");
        FAIL() << "a caption went to a control that does not exist";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), 91);
    }
    EXPECT_EQ(system.caption(u"Etichetta2"), std::nullopt);
}

TEST_F(ProgramTest, TheProgramEndsWhenStartUpLeavesNoWindow) {
    EXPECT_THROW(runProgram([] {}), ProgramEnded);
    EXPECT_EQ(system.eventsOf(Event::Kind::End).at(0).number, 1);
}

TEST_F(ProgramTest, TodayHasNoTimeOfDay) {
    system.todayValue = makeDate({2026, 12, 24}, {23, 59, 0});
    EXPECT_EQ(today(), makeDate({2026, 12, 24}));
}

TEST(ErrorDescriptions, AreItalianAndKnowTheRunTimesOwnErrors) {
    struct Case {
        Long number;
        const char16_t* text;
    };
    const Case cases[] = {
        {0, u""},
        {5, u"Chiamata di routine o argomento non validi"},
        {6, u"Overflow"},
        {7, u"Memoria esaurita"},
        {13, u"Tipo non corrispondente"},
        {53, u"File non trovato"},
        {94, u"Uso non valido di Null"},
        {-5, u"Errore definito dall'applicazione o dall'oggetto"},
        {70000, u"Errore definito dall'applicazione o dall'oggetto"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describeError(c.number), c.text);
    }
    for (const Long known : {24, 25, 27, 52, 54, 55, 57, 58, 61, 67, 68, 70, 71, 72, 76}) {
        EXPECT_NE(describeError(known), describeError(-5)) << known;
    }
    EXPECT_STREQ(RuntimeError(6).what(), "errore 6: Overflow");
}

} // namespace
} // namespace pravelon_test
