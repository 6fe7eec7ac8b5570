// A fresh program for each test: the shared variables at their start values, no open files,
// no current error, and the scripted back end installed.
#pragma once

#include "platform/testing/scripted_backend.h"
#include "startup/MainPravel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace pravelon_test {

using platform::testing::Event;
using platform::testing::Operation;
using platform::testing::ProgramEnded;
using platform::testing::ScriptedBackend;

// The scratch files of the running test, removed when it ends.
inline std::vector<std::filesystem::path>& scratchFiles() {
    static std::vector<std::filesystem::path> paths;
    return paths;
}

// Opens a scratch file through the run-time's file table and returns its number. Each has a
// name of its own, so that test processes running side by side never meet.
inline int addScratchFile() {
    static std::mt19937_64 names{std::random_device{}()};
    const auto path = std::filesystem::temp_directory_path() /
                      ("pravelon-test-" + std::to_string(names()) + ".tmp");
    std::FILE* stream = std::fopen(path.string().c_str(), "w+b");
    if (stream == nullptr) {
        throw std::runtime_error("no scratch file could be opened: " + path.string());
    }
    scratchFiles().push_back(path);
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
    for (const auto& path : scratchFiles()) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    scratchFiles().clear();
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
