// Reading a date written by the regional settings: a pattern's fields found in a text, and the
// day of the calendar they name.
#pragma once

#include "platform/runtime/date.h"
#include "platform/runtime/date_patterns.h"
#include "platform/runtime/text.h"

#include <array>
#include <optional>
#include <vector>

namespace platform {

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

// Two-digit years are read in the window 1930..2029.
int expandTwoDigitYear(int twoDigits);

} // namespace platform
