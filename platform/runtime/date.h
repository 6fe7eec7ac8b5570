// The run-time's date: days since 30 December 1899 with the time of day as the fraction.
// Before that day the whole part counts backwards and the fraction still runs forwards
// (-1.25 is 29 December 1899 at 06:00).
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct Date {
    double serial = 0.0;
    friend bool operator==(Date, Date) = default;
};

struct CivilDate {
    int year = 1899;
    int month = 12;
    int day = 30;
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool isMidnight() const { return hour == 0 && minute == 0 && second == 0; }
};

inline constexpr int MinYear = 100;
inline constexpr int MaxYear = 9999;

bool isValidCivilDate(const CivilDate& date);
// Raises the overflow error for a day outside 1 January 100 .. 31 December 9999.
Date makeDate(const CivilDate& date, const TimeOfDay& time = {});
// Raises the overflow error for a serial outside the date range.
CivilDate civilDateOf(Date date);
TimeOfDay timeOfDayOf(Date date);
Date dateOnly(Date date);

int yearOf(Date date);
int monthOf(Date date);
int dayOf(Date date);

} // namespace platform
