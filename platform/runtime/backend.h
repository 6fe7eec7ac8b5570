// What a system must give the run-time. One implementation per system (Linux, Windows) and a
// scripted double for the tests. The program never calls a back end directly: it goes through
// the operations of runtime.h.
#pragma once

#include "platform/drawing/form.h"
#include "platform/runtime/date.h"
#include "platform/runtime/error_state.h"
#include "platform/runtime/text.h"

#include <cstdint>

namespace platform {

enum class ExitStatus : int {
    UserEnded = 0,      // the close button, or the window closed through its frame
    EndedByError = 1,   // the error routine or a handler gave up
    UnhandledError = 2, // an error no handler took
};

class Backend {
  public:
    virtual ~Backend() = default;

    virtual void beep() = 0;
    // Modal; returns when the user has closed the box.
    virtual void messageBox(const Text& text, std::int32_t style, const Text& title) = 0;
    virtual void setPointer(std::int16_t code) = 0;
    virtual Text executableFolder() = 0;
    virtual Date today() = 0;

    virtual Text dateToText(Date date) = 0;
    virtual Date dateFromText(const Text& text) = 0;

    // The system's query of its Windows directory in the ANSI code page: writes the directory
    // and a NUL into the buffer and returns its length, or returns 0 on failure.
    virtual std::uint32_t windowsDirectoryA(char* buffer, std::uint32_t size) = 0;
    virtual std::string toAnsi(const Text& text) { return toWindows1252(text); }
    virtual Text fromAnsi(const std::string& bytes) { return fromWindows1252(bytes); }

    // The main window: load builds it hidden; show makes it visible and active.
    virtual void loadForm(const FormDescription& form) = 0;
    virtual bool formLoaded() const = 0;
    virtual void showForm() = 0;
    virtual void repaintForm() = 0;
    virtual void setCaption(TextView control, const Text& caption) = 0;
    virtual bool anyWindowOpen() const = 0;
    // Runs the events until no window of the program is open.
    virtual void runEventLoop() = 0;

    // Destroys the windows and exits the process (the test double throws ProgramEnded).
    [[noreturn]] virtual void terminate(ExitStatus status) = 0;
    // Tells the user of an error that no handler took; terminate follows.
    virtual void reportUnhandledError(const ErrorInfo& error) = 0;

    // Told after "close all files" closed the run-time's files.
    virtual void filesClosed(int count) { (void)count; }

    // Called at the start of each protected step; the test double can make it fail.
    virtual void enterStep(int stepNumber) { (void)stepNumber; }
};

Backend& backend();
// The back end in use, or null before one is installed.
Backend* installedBackend();
void installBackend(Backend* backend);

} // namespace platform
