#include "platform/runtime/date_reading.h"

#include <array>

namespace platform {

int expandTwoDigitYear(int twoDigits) {
    return twoDigits < 30 ? 2000 + twoDigits : 1900 + twoDigits;
}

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

    // A quote the picture had around its literal text, or alone, may have been written too.
    void skipStrayQuote() {
        if (at_ < text_.size() && text_[at_] == u'\'') {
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
            if (c != u'\'') {
                skipStrayQuote();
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
        skipStrayQuote();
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
        skipStrayQuote();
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

} // namespace platform
