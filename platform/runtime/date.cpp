#include "platform/runtime/date.h"

#include "platform/runtime/runtime_error.h"

#include <cmath>

namespace platform {

namespace {
constexpr long SecondsPerDay = 86400;

// Days since 1 January 1970 of a proleptic Gregorian date (H. Hinnant's algorithm).
long daysFromCivil(int year, int month, int day) {
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<long>(era) * 146097 + dayOfEra - 719468;
}

CivilDate civilFromDays(long days) {
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    const long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return CivilDate{static_cast<int>(year), month, day};
}

const long EpochDays = daysFromCivil(1899, 12, 30);
const long FirstDay = daysFromCivil(MinYear, 1, 1) - EpochDays;
const long LastDay = daysFromCivil(MaxYear, 12, 31) - EpochDays;

struct Split {
    long day;
    long seconds;
};

Split split(Date date) {
    if (!std::isfinite(date.serial) || date.serial < static_cast<double>(FirstDay) - 1.0 ||
        date.serial >= static_cast<double>(LastDay) + 1.0) {
        raiseError(error_number::Overflow);
    }
    long day = static_cast<long>(std::trunc(date.serial));
    long seconds = std::lround(std::fabs(date.serial - static_cast<double>(day)) * SecondsPerDay);
    if (seconds >= SecondsPerDay) {
        seconds -= SecondsPerDay;
        ++day;
    }
    if (day < FirstDay || day > LastDay) {
        raiseError(error_number::Overflow);
    }
    return {day, seconds};
}
} // namespace

bool isValidCivilDate(const CivilDate& date) {
    if (date.year < MinYear || date.year > MaxYear || date.month < 1 || date.month > 12 ||
        date.day < 1) {
        return false;
    }
    const CivilDate roundTrip = civilFromDays(daysFromCivil(date.year, date.month, date.day));
    return roundTrip == date;
}

Date makeDate(const CivilDate& date, const TimeOfDay& time) {
    if (!isValidCivilDate(date)) {
        raiseError(error_number::Overflow);
    }
    const long day = daysFromCivil(date.year, date.month, date.day) - EpochDays;
    const double fraction =
        static_cast<double>(time.hour * 3600 + time.minute * 60 + time.second) / SecondsPerDay;
    return Date{day < 0 ? static_cast<double>(day) - fraction
                        : static_cast<double>(day) + fraction};
}

CivilDate civilDateOf(Date date) {
    return civilFromDays(split(date).day + EpochDays);
}

TimeOfDay timeOfDayOf(Date date) {
    const long seconds = split(date).seconds;
    return TimeOfDay{static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                     static_cast<int>(seconds % 60)};
}

Date dateOnly(Date date) {
    return Date{static_cast<double>(split(date).day)};
}

int yearOf(Date date) {
    return civilDateOf(date).year;
}
int monthOf(Date date) {
    return civilDateOf(date).month;
}
int dayOf(Date date) {
    return civilDateOf(date).day;
}

} // namespace platform
