#include "platform/runtime/regional_dates.h"

#include "platform/runtime/runtime_error.h"

#include <array>
#include <cctype>
#include <vector>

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

DatePattern datePatternFromPicture(TextView picture) {
    DatePattern pattern;
    std::size_t i = 0;
    while (i < picture.size()) {
        const char16_t c = picture[i];
        if (c == u'\'') {
            // Quoted text up to the next lone quote; two quotes are one quote.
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
            addLiteral(pattern, quoted.empty() ? TextView(u"'") : TextView(quoted));
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) {
            ++run;
        }
        const int width = static_cast<int>(run);
        switch (c) {
        case u'd':
            if (run <= 2) {
                addField(pattern, DateField::Day, width);
            } else {
                addField(pattern, DateField::WeekdayName, run == 3 ? 3 : 4);
            }
            break;
        case u'M':
            if (run <= 2) {
                addField(pattern, DateField::Month, width);
            } else {
                addField(pattern, DateField::MonthName, run == 3 ? 3 : 4);
            }
            break;
        case u'y':
            addField(pattern, DateField::Year, run <= 2 ? width : 4);
            break;
        case u'g':
            addField(pattern, DateField::Era, run == 1 ? 1 : 2);
            break;
        case u'H':
            addField(pattern, DateField::Hour24, run == 1 ? 1 : 2);
            break;
        case u'h':
            addField(pattern, DateField::Hour12, run == 1 ? 1 : 2);
            break;
        case u'm':
            addField(pattern, DateField::Minute, run == 1 ? 1 : 2);
            break;
        case u's':
            addField(pattern, DateField::Second, run == 1 ? 1 : 2);
            break;
        case u't':
            addField(pattern, DateField::DayPeriod, run == 1 ? 1 : 2);
            break;
        default:
            addLiteral(pattern, picture.substr(i, run));
            break;
        }
        i += run;
    }
    return pattern;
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

namespace {

// The value of a decimal digit of the scripts a regional date is written in, or -1.
int digitValue(char16_t c) {
    static constexpr std::array<char16_t, 13> zeros = {
        u'0',      u'\u0660', u'\u06F0', u'\u07C0', u'\u0966', u'\u09E6', u'\u0A66',
        u'\u0AE6', u'\u0B66', u'\u0BE6', u'\u0E50', u'\u0F20', u'\uFF10'};
    for (const char16_t zero : zeros) {
        if (c >= zero && c <= zero + 9) {
            return c - zero;
        }
    }
    return -1;
}

bool isBlankUnit(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u2007' || c == u'\u2009' ||
           c == u'\u202F' || c == u'\u3000';
}

bool isFormatMark(char16_t c) {
    return c == u'\u200E' || c == u'\u200F' || c == u'\u061C' || c == u'\u200B';
}

bool isDateSeparator(char16_t c) {
    return c == u'/' || c == u'-' || c == u'.';
}

// Small letters for the scripts whose capitals differ by a fixed offset.
char16_t folded(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'\u00C0' && c <= u'\u00DE' && c != u'\u00D7') ||
        (c >= u'\u0391' && c <= u'\u03AB') || (c >= u'\u0410' && c <= u'\u042F')) {
        return static_cast<char16_t>(c + 0x20);
    }
    if (c >= u'\u0400' && c <= u'\u040F') {
        return static_cast<char16_t>(c + 0x50);
    }
    return c;
}

class PatternReader {
  public:
    PatternReader(TextView text, const DateNames& names, bool anySeparator)
        : text_(text), names_(names), anySeparator_(anySeparator) {}

    bool read(const DatePattern& pattern) {
        for (const DatePart& part : pattern) {
            if (!readPart(part)) {
                return false;
            }
        }
        return true;
    }

    std::size_t at() const { return at_; }
    DateReading reading() const {
        DateReading r;
        r.year = year_.value_or(0);
        r.month = month_.value_or(0);
        r.day = day_.value_or(0);
        r.yearWithoutCentury = yearWithoutCentury_;
        r.end = at_;
        return r;
    }
    // A day and month that can be one in some calendar.
    bool hasDate() const {
        return year_ && month_ && day_ && *month_ >= 1 && *month_ <= 13 && *day_ >= 1 &&
               *day_ <= 31;
    }
    bool timeInRange() const {
        int hour = hour_.value_or(0);
        if (hour12_) {
            if (hour < 1 || hour > 12) {
                return false;
            }
        } else if (hour > 23) {
            return false;
        }
        return minute_.value_or(0) <= 59 && second_.value_or(0) <= 59;
    }

  private:
    bool readPart(const DatePart& part) {
        switch (part.field) {
        case DateField::Literal:
            return readLiteral(part.literal);
        case DateField::Day:
            return readNumber(2, day_);
        case DateField::Month:
            return readNumber(2, month_);
        case DateField::Year: {
            std::size_t digits = 0;
            if (!readNumber(4, year_, &digits)) {
                return false;
            }
            yearWithoutCentury_ = digits <= 2;
            return true;
        }
        case DateField::Hour24:
            return readNumber(2, hour_);
        case DateField::Hour12:
            hour12_ = true;
            return readNumber(2, hour_);
        case DateField::Minute:
            return readNumber(2, minute_);
        case DateField::Second:
            return readNumber(2, second_);
        case DateField::MonthName: {
            for (std::size_t month = 0; month < names_.months.size(); ++month) {
                if (readName(names_.months[month])) {
                    month_ = static_cast<int>(month) + 1;
                    return true;
                }
            }
            return false;
        }
        case DateField::WeekdayName:
            return readName(names_.weekdays);
        case DateField::Era:
            return names_.eras.empty() || readName(names_.eras);
        case DateField::DayPeriod:
            return readDayPeriod(part.width);
        }
        return false;
    }

    void skipMarks() {
        while (at_ < text_.size() && isFormatMark(text_[at_])) {
            ++at_;
        }
    }

    void skipBlanks() {
        while (at_ < text_.size() && (isBlankUnit(text_[at_]) || isFormatMark(text_[at_]))) {
            ++at_;
        }
    }

    bool readLiteral(TextView literal) {
        for (const char16_t c : literal) {
            if (isFormatMark(c)) {
                continue;
            }
            if (isBlankUnit(c)) {
                skipBlanks();
                continue;
            }
            skipBlanks();
            // A quote the pattern had around its literal text may have been written too.
            if (c != u'\'' && at_ < text_.size() && text_[at_] == u'\'') {
                ++at_;
            }
            if (at_ == text_.size()) {
                return false;
            }
            const char16_t got = text_[at_];
            const bool same = folded(got) == folded(c) ||
                              (anySeparator_ && isDateSeparator(c) && isDateSeparator(got));
            if (!same) {
                return false;
            }
            ++at_;
        }
        return true;
    }

    bool readNumber(std::size_t maxDigits, std::optional<int>& into,
                    std::size_t* digitsRead = nullptr) {
        skipMarks();
        int value = 0;
        std::size_t digits = 0;
        while (at_ < text_.size() && digits < maxDigits && digitValue(text_[at_]) >= 0) {
            value = value * 10 + digitValue(text_[at_]);
            ++at_;
            ++digits;
        }
        if (digits == 0) {
            return false;
        }
        into = value;
        if (digitsRead != nullptr) {
            *digitsRead = digits;
        }
        return true;
    }

    // The longest of the names that the text goes on with.
    bool readName(const std::vector<Text>& names) {
        skipMarks();
        std::size_t longest = 0;
        for (const Text& name : names) {
            if (name.empty() || name.size() <= longest || text_.size() - at_ < name.size()) {
                continue;
            }
            bool same = true;
            for (std::size_t k = 0; k < name.size() && same; ++k) {
                same = folded(text_[at_ + k]) == folded(name[k]);
            }
            if (same) {
                longest = name.size();
            }
        }
        at_ += longest;
        return longest > 0;
    }

    // Either designator (the longer wins where one starts the other); the time of day is
    // dropped, so which one does not matter.
    bool readDayPeriod(int width) {
        if (names_.am.empty() && names_.pm.empty()) {
            return true; // the system writes no designator
        }
        const auto designator = [width](const Text& name) {
            return width == 1 ? name.substr(0, 1) : name;
        };
        return readName({designator(names_.am), designator(names_.pm)});
    }

    TextView text_;
    const DateNames& names_;
    bool anySeparator_;
    std::size_t at_ = 0;
    std::optional<int> year_;
    std::optional<int> month_;
    std::optional<int> day_;
    std::optional<int> hour_;
    std::optional<int> minute_;
    std::optional<int> second_;
    bool yearWithoutCentury_ = false;
    bool hour12_ = false;
};

bool onlyBlanksFrom(TextView text, std::size_t at) {
    for (; at < text.size(); ++at) {
        if (!isBlankUnit(text[at]) && !isFormatMark(text[at])) {
            return false;
        }
    }
    return true;
}

TextView trimmedOfBlanks(TextView text) {
    std::size_t first = 0;
    while (first < text.size() && (isBlankUnit(text[first]) || isFormatMark(text[first]))) {
        ++first;
    }
    std::size_t last = text.size();
    while (last > first && (isBlankUnit(text[last - 1]) || isFormatMark(text[last - 1]))) {
        --last;
    }
    return text.substr(first, last - first);
}

} // namespace

std::optional<DateReading> readDateFields(TextView text, const DatePattern& pattern,
                                          const DateNames& names, bool anySeparator) {
    PatternReader reader(text, names, anySeparator);
    if (!reader.read(pattern) || !reader.hasDate()) {
        return std::nullopt;
    }
    return reader.reading();
}

bool isTimeOfDay(TextView text, const DatePattern& pattern, const DateNames& names) {
    const TextView trimmed = trimmedOfBlanks(text);
    PatternReader reader(trimmed, names, false);
    return !trimmed.empty() && reader.read(pattern) && reader.at() == trimmed.size() &&
           reader.timeInRange();
}

std::optional<DateReading> readRegionalDate(TextView text, const DatePattern& date,
                                            const DatePattern& time, const DateNames& names) {
    const TextView trimmed = trimmedOfBlanks(text);
    if (auto reading = readDateFields(trimmed, date, names)) {
        const TextView rest = trimmed.substr(reading->end);
        if (onlyBlanksFrom(rest, 0)) {
            return reading;
        }
        // The time of day follows after blanks.
        if (isBlankUnit(rest.front()) || isFormatMark(rest.front())) {
            if (isTimeOfDay(rest, time, names)) {
                return reading;
            }
        }
        return std::nullopt;
    }
    if (isTimeOfDay(trimmed, time, names)) {
        DateReading day;
        day.year = 1899;
        day.month = 12;
        day.day = 30;
        day.end = trimmed.size();
        return day;
    }
    return std::nullopt;
}

std::optional<Date> gregorianDateOf(const DateReading& reading, int yearOffset) {
    CivilDate civil{reading.year, reading.month, reading.day};
    if (reading.yearWithoutCentury) {
        civil.year = expandTwoDigitYear(civil.year);
    } else {
        civil.year += yearOffset;
    }
    if (!isValidCivilDate(civil)) {
        return std::nullopt;
    }
    return makeDate(civil);
}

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
