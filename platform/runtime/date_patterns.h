// Date and time patterns as the systems give them (a Windows picture, a strftime format),
// taken apart into fields and literal text.
#pragma once

#include "platform/runtime/text.h"

#include <string_view>
#include <vector>

namespace platform {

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

// A Windows date picture such as "dd/MM/yyyy", "yyyy. M. d." or "d.MM.yyyy 'г'.": quoted text
// is literal ('' inside it is a quote), as is every character that is no date letter (d, M, y,
// g), time letters included.
DatePattern datePatternFromPicture(TextView picture);
// A Windows time picture such as "HH:mm:ss" or "tt h:mm:ss": the same, with the time letters
// (h, H, m, s, t).
DatePattern timePatternFromPicture(TextView picture);
// A strftime format such as "%d/%m/%Y" or "%Y년 %m월 %d일" (only the date and time conversions
// a locale's D_FMT or T_FMT uses).
DatePattern datePatternFromStrftime(std::string_view format);

} // namespace platform
