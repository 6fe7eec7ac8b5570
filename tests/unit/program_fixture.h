// A fresh program for each test: the shared variables at their start values, no open files,
// no current error, and the scripted back end installed.
#pragma once

#include "platform/testing/scripted_backend.h"
#include "startup/MainPravel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace pravelon_test {

using platform::testing::Event;
using platform::testing::Operation;
using platform::testing::ProgramEnded;
using platform::testing::ScriptedBackend;

// Opens a scratch file through the run-time's file table and returns its number.
inline int addScratchFile() {
    std::FILE* stream = std::tmpfile();
    if (stream == nullptr) {
        throw std::runtime_error("no scratch file could be opened");
    }
    return platform::fileTable().add(stream);
}

inline void resetProgramState() {
    CodiceOperazione = 0;
    FaseCritica = 0;
    AzioneErrore = 0;
    FilePresente = 0;
    UnitaNonPronta = 0;
    ChiamataNonValida = 0;
    DataOdierna = platform::Date{};
    NumeroDataOdierna = 0;
    TabellaCaratteri = {};
    DirectoryWindows.clear();
    PercorsoProgramma.clear();
    DriveSistema.clear();
    DrivePredefinito.clear();
    platform::fileTable().closeAll();
    platform::clearCurrentError();
}

class ProgramTest : public ::testing::Test {
  protected:
    ProgramTest() { resetProgramState(); }
    ~ProgramTest() override { resetProgramState(); }

    // Runs the whole program as the platform does; returns how it ended.
    platform::ExitStatus runWholeProgram() {
        try {
            platform::runProgram(Main);
        } catch (const ProgramEnded& ended) {
            return ended.status;
        }
        ADD_FAILURE() << "the program did not end";
        return platform::ExitStatus::UserEnded;
    }

    // Runs Main alone; returns the exit status when something inside it ended the program.
    std::optional<platform::ExitStatus> runMain() {
        try {
            platform::runEntryPoint(Main);
        } catch (const ProgramEnded& ended) {
            return ended.status;
        }
        return std::nullopt;
    }

    std::vector<platform::Text> messageTexts() const {
        std::vector<platform::Text> texts;
        for (const auto& e : system.eventsOf(Event::Kind::MessageBox)) {
            texts.push_back(e.text);
        }
        return texts;
    }

    ScriptedBackend system;
};

} // namespace pravelon_test
