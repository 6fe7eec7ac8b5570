#include "platform/date.h"
#include "platform/regional_dates.h"
#include "platform/runtime_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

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

} // namespace
