// The short date form of a region, and the general date-to-text and text-to-date conversions
// that follow it. Linux takes the form from the locale; tests inject one.
#pragma once

#include "platform/runtime/date.h"
#include "platform/runtime/text.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

struct ShortDateForm {
    DateOrder order = DateOrder::DayMonthYear;
    char16_t separator = u'/';
    bool fourDigitYear = true;
    bool padDayAndMonth = true;
};

// A date or time pattern as a system gives it, taken apart into fields and the literal text
// between them.
enum class DateField {
    Literal,
    Day,         // d, dd: day of the month
    Month,       // M, MM
    MonthName,   // MMM (abbreviated), MMMM (full)
    WeekdayName, // ddd, dddd: written, not needed to read a date
    Year,        // y, yy (without century), yyyy
    Era,         // g, gg
    Hour24,      // H, HH
    Hour12,      // h, hh
    Minute,      // m, mm
    Second,      // s, ss
    DayPeriod,   // t (first letter), tt: the morning and afternoon designators
};

struct DatePart {
    DateField field = DateField::Literal;
    int width = 1;
    Text literal; // for DateField::Literal
    friend bool operator==(const DatePart&, const DatePart&) = default;
};

using DatePattern = std::vector<DatePart>;

// A Windows picture such as "dd/MM/yyyy", "yyyy. M. d." or "d.MM.yyyy 'г'.": quoted text is
// literal ('' is a quote), as is every character that is no pattern letter.
DatePattern datePatternFromPicture(TextView picture);
// A strftime format such as "%d/%m/%Y" or "%Y년 %m월 %d일" (only the date and time conversions
// a locale's D_FMT or T_FMT uses).
DatePattern datePatternFromStrftime(std::string_view format);

// The names a pattern's name fields are read against; empty lists match nothing.
struct DateNames {
    std::array<std::vector<Text>, 12> months; // every written form of each month
    std::vector<Text> weekdays;
    std::vector<Text> eras;
    Text am;
    Text pm;
};

// The fields of a date read by a pattern, as written (the year without century when the text
// gave at most two digits).
struct DateReading {
    int year = 0;
    int month = 0;
    int day = 0;
    bool yearWithoutCentury = false;
    std::size_t end = 0; // where readDateFields stopped in its text
};

// Reads the date pattern from the start of the text. Numeric fields take one digit or more (any
// script's decimal digits); blanks of any kind in a literal match any run of blanks, and blanks
// before a literal character are passed over; letters compare without case; direction and other
// format marks (U+200E, U+200F, U+061C) are passed over wherever they stand. `anySeparator`
// lets each of '/', '-', '.' in a literal stand for any of them.
std::optional<DateReading> readDateFields(TextView text, const DatePattern& pattern,
                                          const DateNames& names, bool anySeparator = false);

// Whether the whole text (blanks and format marks aside) is a time of day in the pattern.
bool isTimeOfDay(TextView text, const DatePattern& pattern, const DateNames& names);

// A whole regional date text: the date, then optionally blanks and the time of day (which is
// dropped), or the time of day alone (the day 30 December 1899). The fields as written; no
// check of the calendar. Nothing when the text is neither.
std::optional<DateReading> readRegionalDate(TextView text, const DatePattern& date,
                                            const DatePattern& time, const DateNames& names);

// A reading as a day of the proleptic Gregorian calendar, `yearOffset` years added to the
// year written (years without century in the window below). Nothing for a day that does not
// exist or lies outside the date range.
std::optional<Date> gregorianDateOf(const DateReading& reading, int yearOffset = 0);

// Reads a strftime date format such as "%d/%m/%Y" or "%m/%d/%y".
ShortDateForm shortDateFormFromStrftime(std::string_view format);

// Two-digit years are read in the window 1930..2029.
int expandTwoDigitYear(int twoDigits);

// The short date, followed by " HH:MM:SS" only when the date has a time of day.
Text formatGeneralDate(Date date, const ShortDateForm& form);

// Reads a date written in the form (day, month and year in its order, any of '/', '-', '.'
// or the form's own separator between them), optionally followed by a time of day, which is
// dropped. Raises the type-mismatch error for a text that is no date.
Date parseDateValue(TextView text, const ShortDateForm& form);

} // namespace platform
