// The run-time operations the program calls. They reach the system through the back end in use
// (backend.h), which the program itself never sees.
#pragma once

#include "platform/form.h"
#include "platform/runtime/date.h"
#include "platform/runtime/error_state.h"
#include "platform/runtime/exit_status.h"
#include "platform/runtime/file_table.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/step_engine.h"
#include "platform/runtime/text.h"
#include "platform/runtime/variant.h"

#include <cstdint>
#include <string>

namespace platform {

inline constexpr std::int16_t BusyPointer = 11;
inline constexpr std::int16_t DefaultPointer = 0;

void beep();
void messageBox(const Text& text, std::int32_t style, const Text& title);
void setPointer(std::int16_t code);
Text executableFolder();
Date today();
Text dateToText(Date date);
Date dateFromText(const Text& text);
void closeAllFiles();
std::string toAnsi(const Text& text);
Text fromAnsi(const std::string& bytes);
// The system's Windows-directory query (see Backend::windowsDirectoryA).
std::uint32_t windowsDirectoryA(char* buffer, std::uint32_t size);

// Builds the window on first use; later calls find it loaded.
void loadForm(const FormDescription& form);
void showForm(const FormDescription& form);
void repaintForm(const FormDescription& form);
// Raises the object-not-set error for a control the form does not have.
void setCaption(const FormDescription& form, TextView control, const Text& caption);

// The report of an error that no handler took, as every back end shows it.
inline constexpr std::int32_t UnhandledErrorStyle = 16; // stop icon, one OK button
inline constexpr TextView UnhandledErrorTitle = u"Pravelon";
Text unhandledErrorText(const ErrorInfo& error);

// Ends the program at once: files closed, windows destroyed, the process exits.
[[noreturn]] void endProgram(ExitStatus status);

// Runs one of the program's procedures from the platform (start-up or an event handler). An
// error that escapes it is reported and ends the program.
void runEntryPoint(void (*procedure)());

// The whole life of the program: start-up, then the events while a window is open.
[[noreturn]] void runProgram(void (*startup)());

} // namespace platform
