// The short date form of a region, and the general date-to-text and text-to-date conversions
// that follow it. Linux takes the form from the locale; tests inject one.
#pragma once

#include "platform/runtime/date.h"
#include "platform/runtime/date_patterns.h"
#include "platform/runtime/date_reading.h"
#include "platform/runtime/text.h"

#include <string_view>

namespace platform {

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

struct ShortDateForm {
    DateOrder order = DateOrder::DayMonthYear;
    char16_t separator = u'/';
    bool fourDigitYear = true;
    bool padDayAndMonth = true;
};

// Reads a strftime date format such as "%d/%m/%Y" or "%m/%d/%y".
ShortDateForm shortDateFormFromStrftime(std::string_view format);

// The short date, followed by " HH:MM:SS" only when the date has a time of day.
Text formatGeneralDate(Date date, const ShortDateForm& form);

// Reads a date written in the form (day, month and year in its order, any of '/', '-', '.'
// or the form's own separator between them), optionally followed by a time of day, which is
// dropped. Raises the type-mismatch error for a text that is no date.
Date parseDateValue(TextView text, const ShortDateForm& form);

} // namespace platform
