#include "platform/windows/date_conversions.h"

#include "platform/runtime/date_patterns.h"
#include "platform/runtime/date_reading.h"
#include "platform/runtime/runtime_error.h"
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <oleauto.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <optional>
#include <vector>

namespace platform::windows {

namespace {

// The first year the system's date formatting takes.
constexpr int FirstFormattedYear = 1601;
// The Gregorian calendar repeats itself, weekdays and leap days alike, every 400 years.
constexpr int CalendarCycle = 400;

// The run-time error for an oleaut32 conversion that failed.
[[noreturn]] void raiseConversionError(HRESULT result) {
    switch (result) {
    case E_OUTOFMEMORY:
        raiseError(error_number::OutOfMemory);
    case DISP_E_OVERFLOW:
        raiseError(error_number::Overflow);
    default:
        raiseError(error_number::TypeMismatch);
    }
}

Text localeInfo(LCID locale, LCTYPE type) {
    wchar_t buffer[128] = {};
    const int length = GetLocaleInfoW(locale, type, buffer, static_cast<int>(std::size(buffer)));
    return length > 1 ? fromWide(std::wstring_view(buffer, static_cast<std::size_t>(length - 1)))
                      : Text();
}

void addName(std::vector<Text>& names, Text name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(std::move(name));
    }
}

// Every written form of the months, weekdays, eras and designators of the locale.
DateNames namesOf(LCID locale, CALID calendar) {
    DateNames names;
    for (LCTYPE month = 0; month < 12; ++month) {
        for (const LCTYPE form : {LOCALE_SMONTHNAME1, LOCALE_SABBREVMONTHNAME1}) {
            addName(names.months[month], localeInfo(locale, form + month));
            addName(names.months[month],
                    localeInfo(locale, (form + month) | LOCALE_RETURN_GENITIVE_NAMES));
        }
    }
    for (LCTYPE day = 0; day < 7; ++day) {
        addName(names.weekdays, localeInfo(locale, LOCALE_SDAYNAME1 + day));
        addName(names.weekdays, localeInfo(locale, LOCALE_SABBREVDAYNAME1 + day));
        addName(names.weekdays, localeInfo(locale, LOCALE_SSHORTESTDAYNAME1 + day));
    }
    for (const CALTYPE type : {CAL_SERASTRING, CAL_SABBREVERASTRING}) {
        wchar_t buffer[80] = {};
        const int length = GetCalendarInfoW(locale, calendar, type, buffer,
                                            static_cast<int>(std::size(buffer)), nullptr);
        if (length > 1) {
            addName(names.eras,
                    fromWide(std::wstring_view(buffer, static_cast<std::size_t>(length - 1))));
        }
    }
    names.am = localeInfo(locale, LOCALE_S1159);
    names.pm = localeInfo(locale, LOCALE_S2359);
    return names;
}

CALID calendarOf(LCID locale) {
    const auto calendar = static_cast<CALID>(
        std::wcstol(toWide(localeInfo(locale, LOCALE_ICALENDARTYPE)).c_str(), nullptr, 10));
    return calendar == 0 ? CAL_GREGORIAN : calendar;
}

// Years the locale's calendar counts ahead of the Gregorian one, where it differs only in that.
std::optional<int> yearsAhead(CALID calendar) {
    switch (calendar) {
    case CAL_THAI:
        return 543;
    case CAL_KOREA:
        return 2333;
    case CAL_TAIWAN:
        return -1911;
    default:
        return std::nullopt;
    }
}

// The date picture as the system is to be given it. An era is one era however many g stand for
// it (some systems write it once for each). Before the first year the system formats, the date
// is formatted 400 years on, with the year itself written in: the day, the month,
// their names and the weekday are the same there, and the last two digits of the year too.
std::wstring systemPicture(TextView picture, int year) {
    std::wstring result;
    std::size_t i = 0;
    while (i < picture.size()) {
        const char16_t c = picture[i];
        if (c == u'\'') {
            // Quoted text, copied as it stands up to its closing quote.
            result += L'\'';
            ++i;
            while (i < picture.size()) {
                const bool quote = picture[i] == u'\'';
                const bool pair = quote && i + 1 < picture.size() && picture[i + 1] == u'\'';
                result.append(pair ? 2 : 1, static_cast<wchar_t>(picture[i]));
                i += pair ? 2 : 1;
                if (quote && !pair) {
                    break;
                }
            }
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) {
            ++run;
        }
        if (c == u'g') {
            result += L'g';
        } else if (c == u'y' && run >= 3 && year < FirstFormattedYear) {
            // Four digits, as the picture asks: digits are no picture letters.
            const std::wstring digits = std::to_wstring(year);
            result += std::wstring(digits.size() < 4 ? 4 - digits.size() : 0, L'0') + digits;
        } else {
            result.append(run, static_cast<wchar_t>(c));
        }
        i += run;
    }
    return result;
}

Text formatted(int length, const auto& format) {
    if (length <= 0) {
        raiseError(error_number::InvalidCall);
    }
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    text.resize(static_cast<std::size_t>(std::max(format(text.data(), length) - 1, 0)));
    return fromWide(text);
}

Text shortDateText(const CivilDate& date, const RegionalDateSettings& settings) {
    const int shift =
        date.year < FirstFormattedYear
            ? (FirstFormattedYear - date.year + CalendarCycle - 1) / CalendarCycle * CalendarCycle
            : 0;
    SYSTEMTIME day{};
    day.wYear = static_cast<WORD>(date.year + shift);
    day.wMonth = static_cast<WORD>(date.month);
    day.wDay = static_cast<WORD>(date.day);
    const std::wstring picture = systemPicture(settings.shortDate, date.year);
    const auto format = [&](wchar_t* buffer, int size) {
        return GetDateFormatW(settings.locale, 0, &day, picture.c_str(), buffer, size);
    };
    return formatted(format(nullptr, 0), format);
}

Text timeOfDayText(const TimeOfDay& time, const RegionalDateSettings& settings) {
    SYSTEMTIME moment{};
    moment.wYear = 2000;
    moment.wMonth = 1;
    moment.wDay = 1;
    moment.wHour = static_cast<WORD>(time.hour);
    moment.wMinute = static_cast<WORD>(time.minute);
    moment.wSecond = static_cast<WORD>(time.second);
    const std::wstring picture = toWide(settings.timeOfDay);
    const auto format = [&](wchar_t* buffer, int size) {
        return GetTimeFormatW(settings.locale, 0, &moment, picture.c_str(), buffer, size);
    };
    return formatted(format(nullptr, 0), format);
}

// Whether the text is the day as these settings write it (a time of day may follow).
bool writtenAs(const Text& text, Date day, const RegionalDateSettings& settings) {
    try {
        return trimBlanks(text).starts_with(dateToText(day, settings));
    } catch (const RuntimeError&) {
        return false; // a day outside the range is written by no one
    }
}

// The days the text may name when read by the settings' pictures: the Gregorian reading, and
// where the locale's calendar counts its years otherwise, that calendar's.
std::vector<Date> readByPictures(const Text& text, const RegionalDateSettings& settings) {
    const CALID calendar = calendarOf(settings.locale);
    const auto reading = readRegionalDate(text, datePatternFromPicture(settings.shortDate),
                                          timePatternFromPicture(settings.timeOfDay),
                                          namesOf(settings.locale, calendar));
    std::vector<Date> days;
    if (!reading) {
        return days;
    }
    if (const auto gregorian = gregorianDateOf(*reading)) {
        days.push_back(*gregorian);
    }
    if (const auto ahead = yearsAhead(calendar)) {
        if (const auto local = gregorianDateOf(*reading, -*ahead)) {
            days.push_back(*local);
        }
    }
    return days;
}

} // namespace

RegionalDateSettings regionalDateSettings(std::uint32_t locale) {
    RegionalDateSettings settings{locale, localeInfo(locale, LOCALE_SSHORTDATE),
                                  localeInfo(locale, LOCALE_STIMEFORMAT)};
    // A picture emptied in the registry writes nothing: the region's own stands in for it.
    if (settings.shortDate.empty()) {
        settings.shortDate = localeInfo(locale, LOCALE_SSHORTDATE | LOCALE_NOUSEROVERRIDE);
    }
    if (settings.timeOfDay.empty()) {
        settings.timeOfDay = localeInfo(locale, LOCALE_STIMEFORMAT | LOCALE_NOUSEROVERRIDE);
    }
    return settings;
}

Text dateToText(Date date, const RegionalDateSettings& settings) {
    const CivilDate day = civilDateOf(date);
    const TimeOfDay time = timeOfDayOf(date);
    if (day == CivilDate{}) {
        return timeOfDayText(time, settings);
    }
    Text text = shortDateText(day, settings);
    if (!time.isMidnight()) {
        text += u' ';
        text += timeOfDayText(time, settings);
    }
    return text;
}

Date dateFromText(const Text& text, const RegionalDateSettings& settings) {
    // A text in the settings' own form is read by their pictures, of the days they may mean the
    // one written so: oleaut32 knows neither quoted text nor every order of the fields, and has
    // rules of its own for two-digit years.
    const std::vector<Date> days = readByPictures(text, settings);
    for (const Date day : days) {
        if (writtenAs(text, day, settings)) {
            return day;
        }
    }
    // Any other form is oleaut32's.
    std::wstring wide = toWide(text);
    DATE serial = 0.0;
    const HRESULT result = VarDateFromStr(wide.data(), settings.locale, VAR_DATEVALUEONLY, &serial);
    if (SUCCEEDED(result)) {
        return dateOnly(Date{serial});
    }
    if (result != E_OUTOFMEMORY && !days.empty()) {
        return days.front();
    }
    raiseConversionError(result);
}

} // namespace platform::windows
