// The operating-system services of the run-time on Windows: the ANSI Windows-directory query,
// the ANSI code page, the executable's folder, today's date and the regional date conversions.
// No window is involved, so the unit tests use these directly.
#pragma once

#include "platform/runtime/date.h"
#include "platform/runtime/text.h"

#include <cstdint>
#include <string>

namespace platform::windows {

// GetWindowsDirectoryA of the kernel32 already loaded in the process, looked up by name at the
// first call.
std::uint32_t windowsDirectoryA(char* buffer, std::uint32_t size);

// The system's ANSI code page (CP_ACP).
std::string toAnsi(const Text& text);
Text fromAnsi(const std::string& bytes);

// The folder of the running executable, without a closing separator (a drive root keeps its
// own: "C:\").
Text executableFolder();
// Today, local time, without a time of day.
Date today();

// The user's regional short date (and the time of day when the date has one), as the system
// writes it (date_conversions.h).
Text dateToText(Date date);
// Reads a date in the user's regional forms and drops any time of day: every text dateToText
// writes reads back as its day. A text that is no date raises the type-mismatch error (13).
Date dateFromText(const Text& text);

// The same in a given locale (a Windows locale identifier).
Text dateToText(Date date, std::uint32_t locale);
Date dateFromText(const Text& text, std::uint32_t locale);

} // namespace platform::windows
