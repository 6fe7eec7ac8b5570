// The run-time's general date conversions on Windows, in a locale's regional settings: a date
// written as the system writes it (GetDateFormatW, GetTimeFormatW) and read back by oleaut32 or,
// where oleaut32 refuses the text or reads another day, by the settings' own pictures.
#pragma once

#include "platform/runtime/date.h"
#include "platform/runtime/text.h"

#include <cstdint>

namespace platform::windows {

// The settings a date is written and read in: the locale (its names, its calendar) and the short
// date and time pictures, which a user may have set to anything in the regional settings.
struct RegionalDateSettings {
    std::uint32_t locale = 0;
    Text shortDate;
    Text timeOfDay;
};

// The locale's settings as they stand now, the user's own pictures included for the user's
// locale.
RegionalDateSettings regionalDateSettings(std::uint32_t locale);

// The short date, followed by a blank and the time of day when the date has one; the day
// 30 December 1899 is written as its time of day alone. Raises the overflow error for a date
// outside the range.
Text dateToText(Date date, const RegionalDateSettings& settings);

// A date in the settings' forms or any other form oleaut32 reads, without its time of day.
// Raises the type-mismatch error for a text that is no date.
Date dateFromText(const Text& text, const RegionalDateSettings& settings);

} // namespace platform::windows
