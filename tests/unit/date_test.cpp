#include "platform/runtime/date.h"
#include "platform/runtime/regional_dates.h"
#include "platform/runtime/runtime_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace {

using namespace platform;

int errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const RuntimeError& error) {
        return error.number();
    }
    return 0;
}

TEST(Date, SerialsCountDaysFromTheEpoch) {
    struct Case {
        CivilDate date;
        TimeOfDay time;
        double serial;
    };
    const Case cases[] = {
        {{1899, 12, 30}, {}, 0.0},          {{1900, 1, 1}, {}, 2.0},
        {{2000, 1, 1}, {}, 36526.0},        {{2000, 1, 1}, {18, 0, 0}, 36526.75},
        {{1899, 12, 29}, {6, 0, 0}, -1.25}, {{100, 1, 1}, {}, -657434.0},
        {{9999, 12, 31}, {}, 2958465.0},
    };
    for (const auto& c : cases) {
        const Date date = makeDate(c.date, c.time);
        EXPECT_DOUBLE_EQ(date.serial, c.serial);
        EXPECT_EQ(civilDateOf(date), c.date);
        EXPECT_EQ(timeOfDayOf(date).hour, c.time.hour);
        EXPECT_EQ(dateOnly(date), makeDate(c.date));
    }
}

TEST(Date, OutsideTheRangeOverflows) {
    EXPECT_EQ(errorOf([] { makeDate({99, 12, 31}); }), 6);
    EXPECT_EQ(errorOf([] { makeDate({10000, 1, 1}); }), 6);
    EXPECT_EQ(errorOf([] { makeDate({2026, 2, 29}); }), 6);
    EXPECT_EQ(errorOf([] { civilDateOf(Date{2958466.0}); }), 6);
    EXPECT_EQ(errorOf([] { civilDateOf(Date{-657435.5}); }), 6);
    EXPECT_EQ(errorOf([] { civilDateOf(Date{std::nan("")}); }), 6);
    EXPECT_TRUE(isValidCivilDate({2024, 2, 29}));
    EXPECT_FALSE(isValidCivilDate({1900, 2, 29}));
}

TEST(RegionalDates, FormsComeFromTheLocaleFormat) {
    struct Case {
        const char* format;
        DateOrder order;
        char16_t separator;
        bool fourDigits;
        bool padded;
    };
    const Case cases[] = {
        {"%d/%m/%Y", DateOrder::DayMonthYear, u'/', true, true},
        {"%m/%d/%y", DateOrder::MonthDayYear, u'/', false, true},
        {"%Y-%m-%d", DateOrder::YearMonthDay, u'-', true, true},
        {"%d.%m.%Y", DateOrder::DayMonthYear, u'.', true, true},
        {"%e/%m/%Y", DateOrder::DayMonthYear, u'/', true, false},
        {"%F", DateOrder::YearMonthDay, u'-', true, true},
        {"%D", DateOrder::MonthDayYear, u'/', false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const ShortDateForm form = shortDateFormFromStrftime(c.format);
        EXPECT_EQ(form.order, c.order);
        EXPECT_EQ(form.separator, c.separator);
        EXPECT_EQ(form.fourDigitYear, c.fourDigits);
        EXPECT_EQ(form.padDayAndMonth, c.padded);
    }
}

// The Linux program writes only the numbers of a locale's date format, in its order and with its
// separator: whatever else the format holds or lacks (names, repeated or missing fields, text, no
// separator, nothing at all), the date it writes reads back as its day.
TEST(RegionalDates, AnyLocaleFormatReadsBackItsDates) {
    const char* formats[] = {"%d/%m/%Y",
                             "%Y\xEB\x85\x84 %m\xEC\x9B\x94 %d\xEC\x9D\xBC",
                             "%A %e %B %Y",
                             "%d/%d/%m/%Y",
                             "%d%m%Y",
                             "%-d%-m%Y",
                             "%B %Y",
                             "%d/%m",
                             "%A",
                             "oggi",
                             "",
                             "%Ey"};
    const CivilDate days[] = {{1930, 1, 1}, {2027, 1, 3}, {2028, 2, 29}, {2029, 12, 31}};
    for (const char* format : formats) {
        const ShortDateForm form = shortDateFormFromStrftime(format);
        for (const CivilDate& day : days) {
            const Text text = formatGeneralDate(makeDate(day), form);
            EXPECT_EQ(civilDateOf(parseDateValue(text, form)), day)
                << "\"" << format << "\" wrote " << toUtf8(text);
        }
    }
}

TEST(RegionalDates, GeneralTextShowsTheTimeOnlyWhenThereIsOne) {
    const ShortDateForm italian{};
    EXPECT_EQ(formatGeneralDate(makeDate({2026, 12, 5}), italian), u"05/12/2026");
    EXPECT_EQ(formatGeneralDate(makeDate({2026, 12, 5}, {9, 5, 7}), italian),
              u"05/12/2026 09:05:07");
    const ShortDateForm american{DateOrder::MonthDayYear, u'/', false, false};
    EXPECT_EQ(formatGeneralDate(makeDate({2026, 12, 5}), american), u"12/5/26");
    EXPECT_EQ(formatGeneralDate(makeDate({100, 1, 1}), italian), u"01/01/0100");
}

TEST(RegionalDates, TextReadsBackInTheForm) {
    const ShortDateForm italian{};
    struct Case {
        const char16_t* text;
        CivilDate expected;
    };
    const Case cases[] = {
        {u"05/12/2026", {2026, 12, 5}},      {u"5-12-2026", {2026, 12, 5}},
        {u"5.12.26", {2026, 12, 5}},         {u"1/1/30", {1930, 1, 1}},
        {u"31/12/29", {2029, 12, 31}},       {u"  05/12/2026 23:59:59 ", {2026, 12, 5}},
        {u"05/12/2026 7.30", {2026, 12, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseDateValue(c.text, italian), makeDate(c.expected));
    }
    for (const char16_t* bad :
         {u"", u"   ", u"oggi", u"32/12/2026", u"12/13/2026", u"1/2", u"1/2/3/4",
          u"05/12/2026 24:00", u"05/12/2026 10", u"05/12/2026 x", u"05/12/99999"}) {
        EXPECT_EQ(errorOf([bad, &italian] { parseDateValue(bad, italian); }), 13)
            << platform::toUtf8(bad);
    }
}

DatePart field(DateField kind, int width) {
    return {kind, width, {}};
}
DatePart literal(const char16_t* text) {
    return {DateField::Literal, 1, text};
}

TEST(DatePatterns, WindowsPicturesComeApartIntoFieldsAndLiterals) {
    struct Case {
        DatePattern (*reading)(TextView);
        const char16_t* picture;
        DatePattern expected;
    };
    const auto date = datePatternFromPicture;
    const auto time = timePatternFromPicture;
    const Case cases[] = {
        {date,
         u"dd. MM. yyyy.",
         {field(DateField::Day, 2), literal(u". "), field(DateField::Month, 2), literal(u". "),
          field(DateField::Year, 4), literal(u".")}},
        // Quoted text is literal, quotes and all letters in it; '' inside it is a quote, and
        // alone an empty text.
        {date,
         u"d.MM.yyyy\u202F'\u0433'.",
         {field(DateField::Day, 1), literal(u"."), field(DateField::Month, 2), literal(u"."),
          field(DateField::Year, 4), literal(u"\u202F\u0433.")}},
        {date,
         u"'It''s' yy/M/d",
         {literal(u"It's "), field(DateField::Year, 2), literal(u"/"), field(DateField::Month, 1),
          literal(u"/"), field(DateField::Day, 1)}},
        {date, u"''d''/'''M'", {field(DateField::Day, 1), literal(u"/'M")}},
        {date, u"'Oggi d", {literal(u"Oggi d")}},
        {date,
         u"dddd, MMMM d, yyyy gg",
         {field(DateField::WeekdayName, 4), literal(u", "), field(DateField::MonthName, 4),
          literal(u" "), field(DateField::Day, 1), literal(u", "), field(DateField::Year, 4),
          literal(u" "), field(DateField::Era, 2)}},
        {date,
         u"ddd dd-MMM-yy",
         {field(DateField::WeekdayName, 3), literal(u" "), field(DateField::Day, 2), literal(u"-"),
          field(DateField::MonthName, 3), literal(u"-"), field(DateField::Year, 2)}},
        // Time letters in a date are written as they stand, and date letters in a time.
        {date,
         u"d/M hh:mm tt",
         {field(DateField::Day, 1), literal(u"/"), field(DateField::Month, 1),
          literal(u" hh:mm tt")}},
        {time,
         u"tth:mm:ss",
         {field(DateField::DayPeriod, 2), field(DateField::Hour12, 1), literal(u":"),
          field(DateField::Minute, 2), literal(u":"), field(DateField::Second, 2)}},
        {time,
         u"HH 'h' mm",
         {field(DateField::Hour24, 2), literal(u" h "), field(DateField::Minute, 2)}},
        {time,
         u"H.mm d/M/y",
         {field(DateField::Hour24, 1), literal(u"."), field(DateField::Minute, 2),
          literal(u" d/M/y")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.reading(c.picture), c.expected) << toUtf8(c.picture);
    }
}

TEST(DatePatterns, StrftimeFormatsComeApartAlike) {
    struct Case {
        const char* format;
        DatePattern expected;
    };
    const Case cases[] = {
        {"%Y\xEB\x85\x84 %m\xEC\x9B\x94 %d\xEC\x9D\xBC",
         {field(DateField::Year, 4), literal(u"\uB144 "), field(DateField::Month, 2),
          literal(u"\uC6D4 "), field(DateField::Day, 2), literal(u"\uC77C")}},
        {"%e.%-m.%y",
         {field(DateField::Day, 1), literal(u"."), field(DateField::Month, 1), literal(u"."),
          field(DateField::Year, 2)}},
        {"%A %d %B %Ey",
         {field(DateField::WeekdayName, 4), literal(u" "), field(DateField::Day, 2), literal(u" "),
          field(DateField::MonthName, 4), literal(u" "), field(DateField::Year, 2)}},
        {"%F",
         {field(DateField::Year, 4), literal(u"-"), field(DateField::Month, 2), literal(u"-"),
          field(DateField::Day, 2)}},
        {"%l:%M:%S %p %%",
         {field(DateField::Hour12, 1), literal(u":"), field(DateField::Minute, 2), literal(u":"),
          field(DateField::Second, 2), literal(u" "), field(DateField::DayPeriod, 2),
          literal(u" %")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(datePatternFromStrftime(c.format), c.expected) << c.format;
    }
}

DateNames italianNames() {
    DateNames names;
    const char16_t* months[][2] = {
        {u"gennaio", u"gen"},   {u"febbraio", u"feb"}, {u"marzo", u"mar"},    {u"aprile", u"apr"},
        {u"maggio", u"mag"},    {u"giugno", u"giu"},   {u"luglio", u"lug"},   {u"agosto", u"ago"},
        {u"settembre", u"set"}, {u"ottobre", u"ott"},  {u"novembre", u"nov"}, {u"dicembre", u"dic"},
    };
    for (std::size_t m = 0; m < 12; ++m) {
        names.months[m] = {months[m][0], months[m][1]};
    }
    names.weekdays = {u"luned\u00EC", u"gioved\u00EC", u"gio"};
    names.eras = {u"d.C."};
    return names;
}

// A regional text read by a date and a time picture, as a Gregorian day.
std::optional<CivilDate> readRegional(const char16_t* date, const char16_t* time,
                                      const DateNames& names, const char16_t* text) {
    const auto reading =
        readRegionalDate(text, datePatternFromPicture(date), timePatternFromPicture(time), names);
    if (!reading) {
        return std::nullopt;
    }
    const auto day = gregorianDateOf(*reading);
    return day ? std::optional(civilDateOf(*day)) : std::nullopt;
}

TEST(DatePatterns, RegionalTextsReadByTheirPatterns) {
    DateNames korean;
    korean.am = u"\uC624\uC804";
    korean.pm = u"\uC624\uD6C4";
    DateNames arabic;
    arabic.am = u"\u0635";
    arabic.pm = u"\u0645";
    DateNames chinese;
    chinese.am = u"\u4E0A\u5348";
    chinese.pm = u"\u4E0B\u5348";
    const DateNames none;
    const DateNames italian = italianNames();
    struct Case {
        const char16_t* date;
        const char16_t* time;
        const DateNames& names;
        const char16_t* text;
        CivilDate expected;
    };
    const Case cases[] = {
        {u"yyyy. M. d.", u"tt h:mm:ss", korean, u"2026. 12. 24.", {2026, 12, 24}},
        {u"yyyy. M. d.",
         u"tt h:mm:ss",
         korean,
         u"2026. 12. 24. \uC624\uD6C4 3:04:05",
         {2026, 12, 24}},
        {u"yyyy. MM. dd.", u"H:mm:ss", none, u" 100. 01. 01. ", {100, 1, 1}},
        // Quoted literals, written by the system with their quotes or without.
        {u"d.MM.yyyy\u202F'\u0433'.",
         u"H:mm:ss '\u0447'.",
         none,
         u"31.12.9999\u202F'\u0433'.",
         {9999, 12, 31}},
        {u"d.MM.yyyy\u202F'\u0433'.",
         u"H:mm:ss '\u0447'.",
         none,
         u"29.02.2000 \u0433. 15:04:05 \u0447.",
         {2000, 2, 29}},
        // Right-to-left marks wherever they stand, designators after the time.
        {u"d\u200F/M\u200F/yyyy",
         u"hh:mm:ss tt",
         arabic,
         u"\u200F29\u200F/2\u200F/2000",
         {2000, 2, 29}},
        {u"d\u200F/M\u200F/yyyy",
         u"hh:mm:ss tt",
         arabic,
         u"24\u200F/12\u200F/2026 03:04:05 \u0645",
         {2026, 12, 24}},
        {u"d/M/yyyy",
         u"H:mm:ss",
         none,
         u"\u0662\u0664/\u0661\u0662/\u0662\u0660\u0662\u0666",
         {2026, 12, 24}},
        {u"yyyy\u5E74M\u6708d\u65E5",
         u"tth:mm:ss",
         chinese,
         u"9999\u5E7412\u670831\u65E5 \u4E0B\u53483:04:05",
         {9999, 12, 31}},
        {u"yyyy-MM-dd",
         u"HH 'h' mm 'min' ss 's'",
         none,
         u"2026-12-24 15 h 04 min 05 s",
         {2026, 12, 24}},
        // The time of day alone is the day 30 December 1899, even where it looks like a date.
        {u"d.M.yyyy", u"H.mm.ss", none, u"0.00.00", {1899, 12, 30}},
        {u"dd.MM.yyyy", u"HH.mm.ss", none, u"00.00.00", {1899, 12, 30}},
        // Names, in any case; the weekday and the era are read and passed over.
        {u"dd-MMM-yyyy", u"H:mm:ss", italian, u"24-DIC-2026", {2026, 12, 24}},
        {u"dddd d MMMM yyyy gg",
         u"H:mm:ss",
         italian,
         u"gioved\u00EC 24 dicembre 2026 d.C.",
         {2026, 12, 24}},
        {u"ddd d MMM yyyy", u"H:mm:ss", italian, u"gio 1 gen 100", {100, 1, 1}},
        // Quotes the system may write where the picture's text is empty or quoted.
        {u"''d''/M/yyyy", u"H:mm:ss", none, u"'5'/1/2026", {2026, 1, 5}},
        {u"''d''/M/yyyy", u"H:mm:ss", none, u"5/1/2026", {2026, 1, 5}},
        // Letters of the time in a date picture are text.
        {u"d/M/yyyy hrs", u"H:mm:ss", none, u"25/12/2026 hrs", {2026, 12, 25}},
        // Years without century fall in 1930..2029.
        {u"d/M/yy", u"H:mm:ss", none, u"1/1/30", {1930, 1, 1}},
        {u"d/M/yy", u"H:mm:ss", none, u"31/12/29", {2029, 12, 31}},
        {u"d.M.yyyy", u"H.mm.ss", none, u"24.12.99", {1999, 12, 24}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readRegional(c.date, c.time, c.names, c.text), c.expected) << toUtf8(c.text);
    }

    const Case refused[] = {
        {u"yyyy. M. d.", u"tt h:mm:ss", korean, u"", {}},
        {u"yyyy. M. d.", u"tt h:mm:ss", korean, u"2026. 12.", {}},
        {u"yyyy. M. d.", u"tt h:mm:ss", korean, u"2026. 2. 30.", {}},
        {u"yyyy. M. d.", u"tt h:mm:ss", korean, u"2026. 12. 24. x", {}},
        {u"yyyy. M. d.", u"tt h:mm:ss", korean, u"2026. 12. 24. \uC624\uD6C4 13:04:05", {}},
        {u"yyyy. M. d.", u"tt h:mm:ss", korean, u"2026. 12. 24.3:04:05", {}},
        {u"yyyy. M. d.", u"tt h:mm:ss", korean, u"\uC624\uD6C4", {}},
        {u"d.M.yyyy", u"H.mm.ss", none, u"24.12.10000", {}},
        {u"d.M.yyyy", u"H.mm.ss", none, u"31.12.99.", {}},
        {u"d.M.yyyy", u"H.mm.ss", none, u"24.0.2026", {}},
        {u"dd-MMM-yyyy", u"H:mm:ss", italian, u"24-dez-2026", {}},
        {u"d/M/yyyy", u"H:mm:ss", none, u"24/12/2026 24:00:00", {}},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(readRegional(c.date, c.time, c.names, c.text), std::nullopt) << toUtf8(c.text);
    }
}

TEST(DatePatterns, YearsOfCalendarsThatCountAhead) {
    DateReading thai;
    thai.year = 2569;
    thai.month = 12;
    thai.day = 24;
    EXPECT_EQ(gregorianDateOf(thai, -543), makeDate({2026, 12, 24}));
    EXPECT_EQ(gregorianDateOf(thai), makeDate({2569, 12, 24}));
    thai.year = 642; // 99 in the Gregorian count, before the first day
    EXPECT_EQ(gregorianDateOf(thai, -543), std::nullopt);
}

} // namespace
