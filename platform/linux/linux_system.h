// The Linux stand-ins for the operating-system services of the run-time: none of them needs
// a display.
#pragma once

#include "platform/runtime/date.h"
#include "platform/runtime/regional_dates.h"
#include "platform/runtime/text.h"

#include <optional>
#include <string_view>

namespace platform::linux_system {

// The folder of the running executable (from /proc/self/exe), without a closing separator;
// "/" for a program in the root folder. Raises "path not found" when the link is unreadable.
Text executableFolder();

// Today in local time, with no time of day.
Date today();

// The short date form of the user's locale (LC_ALL etc., read once per call); the process's
// own locale is left as it is.
ShortDateForm localeDateForm();

// The screen's DPI: an explicit override (the PRAVELON_DPI variable) first, then the Xft.dpi
// resource, then the screen's physical size, else 96. Values outside 48..480 are ignored.
int chooseDpi(std::optional<std::string_view> override, std::optional<std::string_view> xftDpi,
              int screenWidthPixels, int screenWidthMillimetres);

} // namespace platform::linux_system
