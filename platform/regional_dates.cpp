#include "platform/regional_dates.h"

#include "platform/runtime_error.h"

#include <array>
#include <cctype>
#include <vector>

namespace platform {

ShortDateForm shortDateFormFromStrftime(std::string_view format) {
    if (format == "%F") {
        return {DateOrder::YearMonthDay, u'-', true, true};
    }
    if (format == "%D") {
        return {DateOrder::MonthDayYear, u'/', false, true};
    }
    ShortDateForm form;
    std::string fields;
    bool separatorSeen = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            char conversion = format[++i];
            if (conversion == 'E' || conversion == 'O' || conversion == '-') {
                if (i + 1 >= format.size()) {
                    break;
                }
                conversion = format[++i];
            }
            switch (conversion) {
            case 'd':
                fields += 'd';
                break;
            case 'e':
                fields += 'd';
                form.padDayAndMonth = false;
                break;
            case 'm':
                fields += 'm';
                break;
            case 'y':
                fields += 'y';
                form.fourDigitYear = false;
                break;
            case 'Y':
                fields += 'y';
                form.fourDigitYear = true;
                break;
            default:
                break;
            }
        } else if (!separatorSeen && !fields.empty() &&
                   std::ispunct(static_cast<unsigned char>(format[i]))) {
            form.separator = static_cast<char16_t>(format[i]);
            separatorSeen = true;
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

int expandTwoDigitYear(int twoDigits) {
    return twoDigits < 30 ? 2000 + twoDigits : 1900 + twoDigits;
}

namespace {
Text number(int value, int width) {
    Text digits = decimal(value);
    while (static_cast<int>(digits.size()) < width) {
        digits.insert(digits.begin(), u'0');
    }
    return digits;
}

bool isSeparator(char16_t c, const ShortDateForm& form) {
    return c == u'/' || c == u'-' || c == u'.' || c == form.separator;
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

Date parseDateValue(TextView text, const ShortDateForm& form) {
    const Text trimmed = trimBlanks(text);
    const auto blank = trimmed.find(u' ');
    const TextView datePart = TextView(trimmed).substr(0, blank);
    if (blank != Text::npos) {
        checkTimeOfDay(trimBlanks(TextView(trimmed).substr(blank + 1)));
    }

    std::array<int, 3> values{};
    std::array<std::size_t, 3> widths{};
    std::size_t field = 0;
    std::size_t i = 0;
    while (field < 3) {
        std::size_t digits = 0;
        int value = 0;
        while (i < datePart.size() && isDigit(datePart[i]) && digits < 4) {
            value = value * 10 + (datePart[i] - u'0');
            ++i;
            ++digits;
        }
        if (digits == 0) {
            notADate();
        }
        values[field] = value;
        widths[field] = digits;
        ++field;
        if (field < 3) {
            if (i >= datePart.size() || !isSeparator(datePart[i], form)) {
                notADate();
            }
            ++i;
        }
    }
    if (i != datePart.size()) {
        notADate();
    }

    const std::size_t dayAt = form.order == DateOrder::MonthDayYear   ? 1
                              : form.order == DateOrder::DayMonthYear ? 0
                                                                      : 2;
    const std::size_t monthAt = form.order == DateOrder::MonthDayYear ? 0 : 1;
    const std::size_t yearAt = form.order == DateOrder::YearMonthDay ? 0 : 2;
    if (widths[dayAt] > 2 || widths[monthAt] > 2) {
        notADate();
    }
    CivilDate civil{values[yearAt], values[monthAt], values[dayAt]};
    if (widths[yearAt] <= 2) {
        civil.year = expandTwoDigitYear(civil.year);
    }
    if (!isValidCivilDate(civil)) {
        notADate();
    }
    return makeDate(civil);
}

} // namespace platform
