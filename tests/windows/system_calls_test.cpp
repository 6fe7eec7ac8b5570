// The program's system helpers against the real Windows calls: kernel32's Windows directory,
// the ANSI code page and oleaut32's regional date conversions.
#include "platform/testing/scripted_backend.h"
#include "platform/windows/date_conversions.h"
#include "platform/windows/system_calls.h"
#include "startup/MainPravel.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::Date;
using platform::Text;

// The scripted double, with the operating-system calls going to Windows itself.
class RealSystemBackend : public platform::testing::ScriptedBackend {
  public:
    std::uint32_t windowsDirectoryA(char* buffer, std::uint32_t size) override {
        return platform::windows::windowsDirectoryA(buffer, size);
    }
    std::string toAnsi(const Text& text) override { return platform::windows::toAnsi(text); }
    Text fromAnsi(const std::string& bytes) override { return platform::windows::fromAnsi(bytes); }
    Text dateToText(Date date) override {
        return settings ? platform::windows::dateToText(date, *settings)
                        : platform::windows::dateToText(date, locale);
    }
    Date dateFromText(const Text& text) override {
        return settings ? platform::windows::dateFromText(text, *settings)
                        : platform::windows::dateFromText(text, locale);
    }

    // The locale of the date conversions, or settings of their own.
    std::uint32_t locale = LOCALE_USER_DEFAULT;
    std::optional<platform::windows::RegionalDateSettings> settings;
};

class WindowsSystemTest : public ::testing::Test {
  protected:
    RealSystemBackend system;
};

Text wideWindowsDirectory() {
    wchar_t buffer[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
    return Text(reinterpret_cast<const char16_t*>(buffer), length);
}

bool runningUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::int32_t errorOf(void (*operation)()) {
    try {
        operation();
    } catch (const platform::RuntimeError& error) {
        return error.number();
    }
    return 0;
}

TEST_F(WindowsSystemTest, LeggiDirectoryWindowsReportsTheSystemsDirectoryWithItsSeparator) {
    const Text directory = LeggiDirectoryWindows();
    ASSERT_FALSE(wideWindowsDirectory().empty());
    EXPECT_EQ(directory, wideWindowsDirectory() + u"\\");
    // A drive, a folder, the closing separator, and nothing left of the buffer's blanks.
    ASSERT_GE(directory.size(), 4u);
    EXPECT_EQ(directory.substr(1, 2), u":\\");
    EXPECT_EQ(directory.find(u'\0'), Text::npos);
    EXPECT_EQ(directory.find(u' '), Text::npos);
    if (runningUnderWine()) {
        EXPECT_EQ(directory, u"C:\\windows\\");
    }
}

TEST_F(WindowsSystemTest, TheQueryWritesTheDirectoryAndANulIntoTheAnsiBuffer) {
    std::string buffer(255, ' ');
    const std::uint32_t length = platform::windows::windowsDirectoryA(buffer.data(), 255);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, 255u);
    EXPECT_EQ(buffer[length], '\0');
    EXPECT_EQ(platform::windows::fromAnsi(buffer.substr(0, length)), wideWindowsDirectory());
    // Too small a buffer: the call asks for the size it needs, the NUL counted.
    char tiny[2] = {'x', 'x'};
    EXPECT_EQ(platform::windows::windowsDirectoryA(tiny, 2), length + 1);
}

TEST_F(WindowsSystemTest, AnsiConversionKeepsTheBufferWhole) {
    const Text buffer = platform::spaces(255);
    const std::string ansi = platform::windows::toAnsi(buffer);
    EXPECT_EQ(ansi, std::string(255, ' '));
    EXPECT_EQ(platform::windows::fromAnsi(ansi), buffer);

    // A NUL inside the bytes is one character like any other.
    EXPECT_EQ(platform::windows::fromAnsi(std::string("C:\\W\0  ", 7)), Text(u"C:\\W\0  ", 7));
    EXPECT_EQ(platform::windows::toAnsi(u""), "");
    EXPECT_EQ(platform::windows::fromAnsi(""), u"");
    if (GetACP() == 1252) {
        EXPECT_EQ(platform::windows::toAnsi(u"\u00AB\u00E8\u00BB"), "\xAB\xE8\xBB");
        EXPECT_EQ(platform::windows::fromAnsi("\xC8"), u"\u00C8");
    }
}

TEST(WindowsSystem, ExecutableFolderHoldsTheRunningProgram) {
    const Text folder = platform::windows::executableFolder();
    ASSERT_GE(folder.size(), 2u);
    EXPECT_NE(folder.back(), u'\\');
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring program(path);
    const std::wstring name = program.substr(program.find_last_of(L"\\/") + 1);
    const std::wstring inFolder = std::wstring(folder.begin(), folder.end()) + L"\\" + name;
    EXPECT_NE(GetFileAttributesW(inFolder.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(WindowsSystem, TodayIsTheLocalDateWithoutTime) {
    SYSTEMTIME before{};
    GetLocalTime(&before);
    const Date today = platform::windows::today();
    SYSTEMTIME after{};
    GetLocalTime(&after);
    EXPECT_EQ(today, platform::dateOnly(today));
    const int day = platform::dayOf(today);
    EXPECT_TRUE(day == before.wDay || day == after.wDay); // midnight may pass in between
    EXPECT_TRUE(platform::yearOf(today) == before.wYear || platform::yearOf(today) == after.wYear);
}

// The user's short date form shows four-digit years (the default of most regions and of Wine).
bool shortDateHasFourDigitYears() {
    wchar_t format[80] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, format, 80);
    return std::wstring(format).find(L"yyyy") != std::wstring::npos;
}

struct DateCase {
    platform::CivilDate date;
    platform::TimeOfDay time;
};

const std::vector<DateCase> dateCases = {
    {{100, 1, 1}, {}},    {{1899, 12, 29}, {6, 0, 0}}, {{1899, 12, 30}, {}},
    {{1899, 12, 31}, {}}, {{1900, 2, 28}, {}},         {{2000, 2, 29}, {23, 59, 59}},
    {{2024, 12, 5}, {}},  {{2026, 1, 1}, {}},          {{2029, 12, 31}, {12, 30, 0}},
    {{2030, 1, 1}, {}},   {{9999, 12, 31}, {}},
};

TEST_F(WindowsSystemTest, DatesGoToTextAndBackInTheRegionalForm) {
    if (!shortDateHasFourDigitYears()) {
        GTEST_SKIP() << "the user's short date form has two-digit years";
    }
    for (const DateCase& c : dateCases) {
        const Date date = platform::makeDate(c.date, c.time);
        const Text text = platform::windows::dateToText(date);
        SCOPED_TRACE(platform::toUtf8(text));
        EXPECT_EQ(platform::windows::dateFromText(text), platform::dateOnly(date));
        const Long expected = c.date.year * 10000 + c.date.month * 100 + c.date.day;
        EXPECT_EQ(NumeroData(platform::Variant(date)), expected);
    }
}

TEST_F(WindowsSystemTest, TextGivesTheTimeOfDayOnlyWhenTheDateHasOne) {
    const Text whole = platform::windows::dateToText(platform::makeDate({2024, 12, 5}));
    const Text withTime =
        platform::windows::dateToText(platform::makeDate({2024, 12, 5}, {10, 30, 15}));
    // Whatever the locale writes between hours, minutes and seconds, the time follows the date.
    ASSERT_GT(withTime.size(), whole.size() + 1);
    EXPECT_EQ(withTime.substr(0, whole.size() + 1), whole + u" ");
    // Reading a text drops its time of day.
    EXPECT_EQ(platform::windows::dateFromText(withTime), platform::makeDate({2024, 12, 5}));
}

TEST_F(WindowsSystemTest, TextThatIsNoDateIsATypeMismatch) {
    EXPECT_EQ(errorOf([] { platform::windows::dateFromText(u"non \u00E8 una data"); }), 13);
    EXPECT_EQ(errorOf([] { platform::windows::dateFromText(u""); }), 13);
    EXPECT_EQ(errorOf([] { NumeroData(platform::Variant(Text(u"xyz"))); }), 13);
}

// What goes wrong when the date is written in the back end's regional settings, read back and
// turned into the start-up's year-month-day number; empty when nothing does. `text` is what
// was written.
std::string roundTripProblem(RealSystemBackend& system, const DateCase& c, Text& text) {
    const Date date = platform::makeDate(c.date, c.time);
    try {
        text = system.dateToText(date);
        if (system.dateFromText(text) != platform::dateOnly(date)) {
            return "read back as another day";
        }
        if (NumeroData(platform::Variant(date)) !=
            c.date.year * 10000 + c.date.month * 100 + c.date.day) {
            return "NumeroData gives another day";
        }
    } catch (const platform::RuntimeError& error) {
        return "error " + std::to_string(error.number());
    }
    return {};
}

std::vector<std::wstring> systemLocaleNames() {
    std::vector<std::wstring> names;
    EnumSystemLocalesEx(
        [](LPWSTR name, DWORD, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(name);
            return TRUE;
        },
        LOCALE_ALL, reinterpret_cast<LPARAM>(&names), nullptr);
    return names;
}

std::string utf8Of(const std::wstring& text) {
    return platform::toUtf8(Text(text.begin(), text.end()));
}

// Every locale the system knows, in turn: what the run-time writes of a date it reads back as
// the same day, and the start-up's year-month-day number comes out right. Locales without an
// identifier of their own cannot be named to oleaut32 and are passed over.
TEST_F(WindowsSystemTest, EveryLocaleReadsBackTheDatesItWrites) {
    platform::CivilDate today = platform::civilDateOf(platform::windows::today());
    const std::vector<DateCase> cases = {
        {{100, 1, 1}, {}}, {{2000, 2, 29}, {}}, {{9999, 12, 31}, {}},
        {today, {}},       {today, {15, 4, 5}}, {{1899, 12, 30}, {}},
    };
    std::vector<LCID> seen;
    std::ostringstream failures;
    int failed = 0;
    for (const std::wstring& name : systemLocaleNames()) {
        const LCID lcid = LocaleNameToLCID(name.c_str(), 0);
        if (lcid == 0 || lcid == LOCALE_CUSTOM_UNSPECIFIED ||
            std::find(seen.begin(), seen.end(), lcid) != seen.end()) {
            continue;
        }
        seen.push_back(lcid);
        wchar_t picture[80] = {};
        GetLocaleInfoW(lcid, LOCALE_SSHORTDATE, picture, 80);
        ASSERT_NE(std::wstring(picture).find(L"yyy"), std::wstring::npos)
            << utf8Of(name) << " shows years without century: " << utf8Of(picture);
        system.locale = lcid;
        bool localeFailed = false;
        for (const DateCase& c : cases) {
            Text text;
            const std::string problem = roundTripProblem(system, c, text);
            if (!problem.empty()) {
                failures << utf8Of(name) << " (" << utf8Of(picture) << "): \""
                         << platform::toUtf8(text) << "\" " << problem << "\n";
                localeFailed = true;
            }
        }
        failed += localeFailed ? 1 : 0;
    }
    EXPECT_GT(seen.size(), 100u);
    EXPECT_EQ(failed, 0) << "of " << seen.size() << " locales\n" << failures.str();
}

} // namespace

namespace {

constexpr LCID EnglishUnitedStates = 0x0409;
constexpr LCID Italian = 0x0410;

platform::windows::RegionalDateSettings settingsOf(LCID locale, const char16_t* shortDate,
                                                   const char16_t* timeOfDay = u"H:mm:ss") {
    return {locale, shortDate, timeOfDay};
}

Text eraOf(LCID locale) {
    wchar_t era[80] = {};
    GetCalendarInfoW(locale, CAL_GREGORIAN, CAL_SERASTRING, era, 80, nullptr);
    return Text(reinterpret_cast<const char16_t*>(era));
}

// Short dates a user can set in the regional settings: what they write, quoted text as the
// system writes it (without its quotes), an era once.
TEST(UserDateFormats, WriteAsTheSystemWritesThem) {
    struct Case {
        LCID locale;
        const char16_t* shortDate;
        const char16_t* timeOfDay;
        DateCase date;
        Text expected;
    };
    const Case cases[] = {
        {Italian, u"'Il' d/M/yyyy", u"H:mm:ss", {{2026, 12, 25}, {}}, u"Il 25/12/2026"},
        {Italian, u"'Oggi' d/M/yyyy", u"H:mm:ss", {{2026, 12, 25}, {}}, u"Oggi 25/12/2026"},
        {Italian, u"d/M/yyyy 'Oggi'", u"H:mm:ss", {{2026, 12, 25}, {}}, u"25/12/2026 Oggi"},
        {Italian,
         u"d 'de' MMMM 'de' yyyy",
         u"H:mm:ss",
         {{2026, 12, 25}, {}},
         u"25 de dicembre de 2026"},
        {Italian, u"''d''/M/yyyy", u"H:mm:ss", {{2026, 12, 25}, {}}, u"25/12/2026"},
        {Italian, u"'L''anno' yyyy, d/M", u"H:mm:ss", {{2026, 12, 25}, {}}, u"L'anno 2026, 25/12"},
        {Italian,
         u"dddd d MMMM yyyy",
         u"H:mm:ss",
         {{2026, 12, 25}, {}},
         u"venerd\u00EC 25 dicembre 2026"},
        {EnglishUnitedStates,
         u"gg yyyy/MM/dd",
         u"H:mm:ss",
         {{2026, 12, 25}, {}},
         eraOf(EnglishUnitedStates) + u" 2026/12/25"},
        // Before the first year the system formats: the same day, weekday and names.
        {Italian, u"'Il' d/M/yyyy", u"H:mm:ss", {{100, 1, 1}, {}}, u"Il 1/1/0100"},
        {Italian, u"dddd dd/MM/yy", u"H:mm:ss", {{1600, 2, 29}, {}}, u"marted\u00EC 29/02/00"},
        // The time of day after a blank, in its own picture; the first day alone as a time.
        {Italian,
         u"d/M/yyyy",
         u"'ore' HH.mm 'e' ss",
         {{2026, 1, 5}, {15, 4, 5}},
         u"5/1/2026 ore 15.04 e 05"},
        {Italian, u"'Il' d/M/yyyy", u"HH:mm:ss", {{1899, 12, 30}, {}}, u"00:00:00"},
    };
    for (const Case& c : cases) {
        const Date date = platform::makeDate(c.date.date, c.date.time);
        EXPECT_EQ(
            platform::windows::dateToText(date, settingsOf(c.locale, c.shortDate, c.timeOfDay)),
            c.expected)
            << platform::toUtf8(c.shortDate);
    }
}

// Whatever short date and time the user sets, a date written reads back as its day, and the
// start-up's year-month-day number comes out right.
TEST_F(WindowsSystemTest, UserDateFormatsReadBackTheDatesTheyWrite) {
    struct Format {
        LCID locale;
        const char16_t* shortDate;
        const char16_t* timeOfDay;
        bool twoDigitYears;
    };
    const Format formats[] = {
        {Italian, u"'Il' d/M/yyyy", u"H:mm:ss", false},
        {Italian, u"'Oggi' d/M/yyyy", u"H:mm:ss", false},
        {EnglishUnitedStates, u"gg yyyy/MM/dd", u"h:mm:ss tt", false},
        {Italian, u"d/M/yyyy 'Oggi'", u"'ore' H.mm.ss", false},
        {Italian, u"d 'de' MMMM 'de' yyyy", u"HH:mm:ss", false},
        {Italian, u"ddd d MMM yyyy g", u"HH:mm:ss", false},
        {Italian, u"dddd, d MMMM yyyy", u"HH:mm:ss 'Uhr'", false},
        {Italian, u"''d''/M/''yyyy''", u"H:mm:ss", false},
        {Italian, u"'L''anno' yyyy, d/M", u"H:mm:ss", false},
        // Orders and separators of every kind, letters outside quotes written as they stand.
        {EnglishUnitedStates, u"d/M/yyyy", u"H:mm:ss", false},
        {Italian, u"M/d/yyyy", u"H:mm:ss", false},
        {Italian, u"yyyy/d/M", u"H:mm:ss", false},
        {Italian, u"dd|MM|yyyy", u"HH:mm:ss", false},
        {Italian, u"d \u00B7 M \u00B7 yyyy", u"HH:mm:ss", false},
        {Italian, u"yyyyMMdd", u"HH:mm:ss", false},
        {Italian, u"d/M/yyyy hrs", u"H:mm:ss", false},
        // Other languages' names: genitive months in Russian, weekdays in Japanese.
        {0x0419, u"d MMMM yyyy '\u0433.'", u"H:mm:ss", false},
        {0x0411, u"yyyy'\u5E74'M'\u6708'd'\u65E5' dddd", u"H:mm:ss", false},
        {0x0407, u"ddd, dd. MMM yy", u"HH:mm 'Uhr'", true},
        {Italian, u"MMMM-dd-yy", u"H:mm:ss", true},
        {Italian, u"d.M.yy", u"H:mm:ss", true},
    };
    const std::vector<DateCase> dates = {
        {{100, 1, 1}, {}},
        {{1600, 2, 29}, {}},
        {{1899, 12, 30}, {}},
        {{1930, 1, 1}, {}},
        {{2026, 1, 5}, {}},
        {{2026, 12, 25}, {}},
        {{2029, 12, 31}, {23, 59, 59}},
        {{2026, 11, 3}, {9, 8, 7}},
        {{9999, 12, 31}, {}},
    };
    std::ostringstream failures;
    for (const Format& f : formats) {
        system.settings = settingsOf(f.locale, f.shortDate, f.timeOfDay);
        for (const DateCase& c : dates) {
            if (f.twoDigitYears && (c.date.year < 1930 || c.date.year > 2029)) {
                continue; // two digits name a year of 1930..2029 only
            }
            Text text;
            const std::string problem = roundTripProblem(system, c, text);
            if (!problem.empty()) {
                failures << platform::toUtf8(f.shortDate) << ": \"" << platform::toUtf8(text)
                         << "\" " << problem << "\n";
            }
        }
    }
    EXPECT_EQ(failures.str(), "");
}

} // namespace

namespace {

enum class StartUpDate { ReadsBack, TypeMismatch, AnotherDay };

const char* nameOf(StartUpDate outcome) {
    switch (outcome) {
    case StartUpDate::ReadsBack:
        return "reads back";
    case StartUpDate::TypeMismatch:
        return "error 13";
    case StartUpDate::AnotherDay:
        return "another day";
    }
    return "?";
}

// What the start-up's date check makes of a day in the user's short date: its year-month-day
// number, error 13 (the error routine's box), or the number of another day.
StartUpDate startUpDateIn(const char16_t* shortDate, const platform::CivilDate& day) {
    RealSystemBackend system;
    system.settings = settingsOf(Italian, shortDate);
    try {
        const Long number = NumeroData(platform::Variant(platform::makeDate(day)));
        return number == day.year * 10000 + day.month * 100 + day.day ? StartUpDate::ReadsBack
                                                                      : StartUpDate::AnotherDay;
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.number(), 13) << platform::toUtf8(shortDate);
        return StartUpDate::TypeMismatch;
    }
}

// Which short dates the start-up reads its date back in, as the read-me sets them out: a day, a
// month and a year, each number apart from the next, read back however the fields repeat or what
// stands between them; a picture short of one of them, or with numbers run together, is read by
// oleaut32 alone, which refuses some texts and guesses the missing field in others.
TEST(UserDateFormats, TheStartUpReadsItsDateBackWhenTheDayMonthAndYearAreApart) {
    const platform::CivilDate thisYear{platform::yearOf(platform::windows::today()), 6, 15};
    const platform::CivilDate sunday{2027, 1, 3};
    const platform::CivilDate tuesday{2027, 11, 30};
    struct Case {
        const char16_t* shortDate;
        platform::CivilDate day;
        StartUpDate outcome;
    };
    const Case cases[] = {
        // Every field there: repeated, named, padded side by side, with an era or text.
        {u"d/d/M/yyyy", sunday, StartUpDate::ReadsBack},
        {u"yy/d/M/yyyy", sunday, StartUpDate::ReadsBack},
        {u"MMMM d/M/yyyy MMM", tuesday, StartUpDate::ReadsBack},
        {u"gg d/M/yyyy gg", sunday, StartUpDate::ReadsBack},
        {u"ddMMyyyy", sunday, StartUpDate::ReadsBack},
        {u"dMMMMyyyy", sunday, StartUpDate::ReadsBack},
        // No number at all, or one alone.
        {u"dddd", sunday, StartUpDate::TypeMismatch},
        {u"'oggi'", sunday, StartUpDate::TypeMismatch},
        {u"ddddd/MMMM", sunday, StartUpDate::TypeMismatch},
        {u"yyyy g", sunday, StartUpDate::TypeMismatch},
        {u"MMMM", sunday, StartUpDate::TypeMismatch},
        // Numbers run together where one of them has no fixed width.
        {u"dMyyyy", sunday, StartUpDate::TypeMismatch},
        {u"yyMMdd", sunday, StartUpDate::TypeMismatch},
        {u"dMMyyyy", sunday, StartUpDate::TypeMismatch},
        {u"dMMyyyy", tuesday, StartUpDate::ReadsBack},
        // No year: oleaut32 takes this year, unless the text holds words it does not know (an
        // era; "marted\u00EC" begins as March does).
        {u"d/M", thisYear, StartUpDate::ReadsBack},
        {u"d/M", {1990, 6, 15}, StartUpDate::AnotherDay},
        {u"d MMM gg", thisYear, StartUpDate::TypeMismatch},
        {u"dddd d MMMM", tuesday, StartUpDate::TypeMismatch},
        // No day, or no month: oleaut32 reads the numbers it has as other fields.
        {u"M/yyyy", sunday, StartUpDate::AnotherDay},
        {u"MM/yy", sunday, StartUpDate::AnotherDay},
        {u"d/yyyy", sunday, StartUpDate::AnotherDay},
        {u"d/yyyy", tuesday, StartUpDate::TypeMismatch},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(nameOf(startUpDateIn(c.shortDate, c.day)), nameOf(c.outcome))
            << platform::toUtf8(c.shortDate) << " on " << c.day.year << "-" << c.day.month << "-"
            << c.day.day;
    }
}

} // namespace
