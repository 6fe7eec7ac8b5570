#include "platform/runtime/regional_dates.h"

#include "platform/runtime/runtime_error.h"

#include <array>

namespace platform {

ShortDateForm shortDateFormFromStrftime(std::string_view format) {
    ShortDateForm form;
    std::string fields;
    bool separatorSeen = false;
    for (const DatePart& part : datePatternFromStrftime(format)) {
        switch (part.field) {
        case DateField::Day:
            fields += 'd';
            form.padDayAndMonth = part.width == 2;
            break;
        case DateField::Month:
            fields += 'm';
            break;
        case DateField::Year:
            fields += 'y';
            form.fourDigitYear = part.width == 4;
            break;
        case DateField::Literal:
            if (separatorSeen || fields.empty()) {
                break;
            }
            for (const char16_t c : part.literal) {
                if (c < 0x80 && std::ispunct(static_cast<unsigned char>(c))) {
                    form.separator = c;
                    separatorSeen = true;
                    break;
                }
            }
            break;
        default:
            break;
        }
    }
    if (fields.starts_with("md")) {
        form.order = DateOrder::MonthDayYear;
    } else if (fields.starts_with("y")) {
        form.order = DateOrder::YearMonthDay;
    } else {
        form.order = DateOrder::DayMonthYear;
    }
    return form;
}

namespace {
Text number(int value, int width) {
    Text digits = decimal(value);
    while (static_cast<int>(digits.size()) < width) {
        digits.insert(digits.begin(), u'0');
    }
    return digits;
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

[[noreturn]] void notADate() {
    raiseError(error_number::TypeMismatch);
}

// Reads "H:MM", "H:MM:SS" (or with '.') and checks its ranges; the time itself is dropped.
void checkTimeOfDay(TextView text) {
    std::array<int, 3> parts{};
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (count == parts.size() || !isDigit(text[i])) {
            notADate();
        }
        int value = 0;
        std::size_t digits = 0;
        while (i < text.size() && isDigit(text[i]) && digits < 2) {
            value = value * 10 + (text[i] - u'0');
            ++i;
            ++digits;
        }
        parts[count++] = value;
        if (i < text.size()) {
            if (text[i] != u':' && text[i] != u'.') {
                notADate();
            }
            if (++i == text.size()) {
                notADate();
            }
        }
    }
    if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) {
        notADate();
    }
}
} // namespace

Text formatGeneralDate(Date date, const ShortDateForm& form) {
    const CivilDate civil = civilDateOf(date);
    const int width = form.padDayAndMonth ? 2 : 1;
    const Text day = number(civil.day, width);
    const Text month = number(civil.month, width);
    const Text year = form.fourDigitYear ? number(civil.year, 4) : number(civil.year % 100, 2);
    const Text sep(1, form.separator);
    Text text;
    switch (form.order) {
    case DateOrder::DayMonthYear:
        text = day + sep + month + sep + year;
        break;
    case DateOrder::MonthDayYear:
        text = month + sep + day + sep + year;
        break;
    case DateOrder::YearMonthDay:
        text = year + sep + month + sep + day;
        break;
    }
    const TimeOfDay time = timeOfDayOf(date);
    if (!time.isMidnight()) {
        text += u' ' + number(time.hour, 2) + u':' + number(time.minute, 2) + u':' +
                number(time.second, 2);
    }
    return text;
}

namespace {
DatePattern patternOf(const ShortDateForm& form) {
    const DatePart day{DateField::Day, form.padDayAndMonth ? 2 : 1, {}};
    const DatePart month{DateField::Month, form.padDayAndMonth ? 2 : 1, {}};
    const DatePart year{DateField::Year, form.fourDigitYear ? 4 : 2, {}};
    const DatePart separator{DateField::Literal, 1, Text(1, form.separator)};
    switch (form.order) {
    case DateOrder::MonthDayYear:
        return {month, separator, day, separator, year};
    case DateOrder::YearMonthDay:
        return {year, separator, month, separator, day};
    case DateOrder::DayMonthYear:
        break;
    }
    return {day, separator, month, separator, year};
}
} // namespace

Date parseDateValue(TextView text, const ShortDateForm& form) {
    const Text trimmed = trimBlanks(text);
    const auto reading = readDateFields(trimmed, patternOf(form), DateNames{}, true);
    if (!reading) {
        notADate();
    }
    const TextView rest = TextView(trimmed).substr(reading->end);
    if (!rest.empty()) {
        if (rest.front() != u' ') {
            notADate();
        }
        checkTimeOfDay(trimBlanks(rest));
    }
    const auto date = gregorianDateOf(*reading);
    if (!date) {
        notADate();
    }
    return *date;
}

} // namespace platform
