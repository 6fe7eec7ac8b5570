#include "platform/runtime/date_patterns.h"

#include <string>

namespace platform {

namespace {

void addLiteral(DatePattern& pattern, TextView text) {
    if (text.empty()) {
        return;
    }
    if (!pattern.empty() && pattern.back().field == DateField::Literal) {
        pattern.back().literal += text;
    } else {
        pattern.push_back({DateField::Literal, 1, Text(text)});
    }
}

void addField(DatePattern& pattern, DateField field, int width) {
    pattern.push_back({field, width, {}});
}

} // namespace

namespace {

enum class PictureKind { Date, Time };

// A date picture knows d, M, y and g; a time picture h, H, m, s and t. Every other letter is
// written as it stands, as the system's own formatting does.
DatePattern patternFromPicture(TextView picture, PictureKind kind) {
    const bool date = kind == PictureKind::Date;
    DatePattern pattern;
    std::size_t i = 0;
    while (i < picture.size()) {
        const char16_t c = picture[i];
        if (c == u'\'') {
            // Quoted text up to the next lone quote; two quotes inside are one quote ("''" alone
            // is an empty quoted text, which writes nothing).
            Text quoted;
            ++i;
            while (i < picture.size()) {
                if (picture[i] == u'\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                        quoted += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                quoted += picture[i++];
            }
            addLiteral(pattern, quoted);
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) {
            ++run;
        }
        const int width = static_cast<int>(run);
        const int upToTwo = run == 1 ? 1 : 2;
        if (date && c == u'd') {
            if (run <= 2) {
                addField(pattern, DateField::Day, width);
            } else {
                addField(pattern, DateField::WeekdayName, run == 3 ? 3 : 4);
            }
        } else if (date && c == u'M') {
            if (run <= 2) {
                addField(pattern, DateField::Month, width);
            } else {
                addField(pattern, DateField::MonthName, run == 3 ? 3 : 4);
            }
        } else if (date && c == u'y') {
            addField(pattern, DateField::Year, run <= 2 ? width : 4);
        } else if (date && c == u'g') {
            addField(pattern, DateField::Era, upToTwo);
        } else if (!date && c == u'H') {
            addField(pattern, DateField::Hour24, upToTwo);
        } else if (!date && c == u'h') {
            addField(pattern, DateField::Hour12, upToTwo);
        } else if (!date && c == u'm') {
            addField(pattern, DateField::Minute, upToTwo);
        } else if (!date && c == u's') {
            addField(pattern, DateField::Second, upToTwo);
        } else if (!date && c == u't') {
            addField(pattern, DateField::DayPeriod, upToTwo);
        } else {
            addLiteral(pattern, picture.substr(i, run));
        }
        i += run;
    }
    return pattern;
}

} // namespace

DatePattern datePatternFromPicture(TextView picture) {
    return patternFromPicture(picture, PictureKind::Date);
}

DatePattern timePatternFromPicture(TextView picture) {
    return patternFromPicture(picture, PictureKind::Time);
}

DatePattern datePatternFromStrftime(std::string_view format) {
    DatePattern pattern;
    std::string literal;
    const auto flush = [&] {
        addLiteral(pattern, fromUtf8(literal));
        literal.clear();
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            literal += format[i];
            continue;
        }
        char conversion = format[++i];
        bool unpadded = false;
        while ((conversion == 'E' || conversion == 'O' || conversion == '-' || conversion == '_' ||
                conversion == '0' || conversion == '^' || conversion == '#') &&
               i + 1 < format.size()) {
            unpadded = unpadded || conversion == '-';
            conversion = format[++i];
        }
        const int numeric = unpadded ? 1 : 2;
        flush();
        switch (conversion) {
        case 'd':
            addField(pattern, DateField::Day, numeric);
            break;
        case 'e':
            addField(pattern, DateField::Day, 1);
            break;
        case 'm':
            addField(pattern, DateField::Month, numeric);
            break;
        case 'b':
        case 'h':
            addField(pattern, DateField::MonthName, 3);
            break;
        case 'B':
            addField(pattern, DateField::MonthName, 4);
            break;
        case 'a':
            addField(pattern, DateField::WeekdayName, 3);
            break;
        case 'A':
            addField(pattern, DateField::WeekdayName, 4);
            break;
        case 'y':
            addField(pattern, DateField::Year, 2);
            break;
        case 'Y':
            addField(pattern, DateField::Year, 4);
            break;
        case 'C':
            addField(pattern, DateField::Era, 2);
            break;
        case 'F':
            pattern.insert(pattern.end(), {{DateField::Year, 4, {}},
                                           {DateField::Literal, 1, u"-"},
                                           {DateField::Month, 2, {}},
                                           {DateField::Literal, 1, u"-"},
                                           {DateField::Day, 2, {}}});
            break;
        case 'D':
            pattern.insert(pattern.end(), {{DateField::Month, 2, {}},
                                           {DateField::Literal, 1, u"/"},
                                           {DateField::Day, 2, {}},
                                           {DateField::Literal, 1, u"/"},
                                           {DateField::Year, 2, {}}});
            break;
        case 'H':
            addField(pattern, DateField::Hour24, numeric);
            break;
        case 'k':
            addField(pattern, DateField::Hour24, 1);
            break;
        case 'I':
            addField(pattern, DateField::Hour12, numeric);
            break;
        case 'l':
            addField(pattern, DateField::Hour12, 1);
            break;
        case 'M':
            addField(pattern, DateField::Minute, numeric);
            break;
        case 'S':
            addField(pattern, DateField::Second, numeric);
            break;
        case 'p':
        case 'P':
            addField(pattern, DateField::DayPeriod, 2);
            break;
        case 'T':
        case 'R':
            addField(pattern, DateField::Hour24, 2);
            addLiteral(pattern, u":");
            addField(pattern, DateField::Minute, 2);
            if (conversion == 'T') {
                addLiteral(pattern, u":");
                addField(pattern, DateField::Second, 2);
            }
            break;
        case 'n':
        case 't':
            addLiteral(pattern, u" ");
            break;
        case '%':
            addLiteral(pattern, u"%");
            break;
        default:
            break; // nothing a date is read by
        }
    }
    flush();
    return pattern;
}

} // namespace platform
