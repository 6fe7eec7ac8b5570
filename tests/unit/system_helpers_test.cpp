#include "program_fixture.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace pravelon_test {
namespace {

using platform::Date;
using platform::makeDate;
using platform::ShortDateForm;
using platform::Text;

class SystemHelpersTest : public ProgramTest {
  protected:
    // The system writes `directory` and a NUL and answers `result`.
    void systemReports(std::string directory, std::uint32_t result) {
        system.windowsDirectoryQuery = [this, directory, result](char* buffer, std::uint32_t size) {
            bufferSeen = std::string(buffer, size);
            sizeSeen = size;
            std::memcpy(buffer, directory.c_str(), directory.size() + 1);
            return result;
        };
    }
    std::string bufferSeen;
    std::uint32_t sizeSeen = 0;
};

TEST_F(SystemHelpersTest, WindowsDirectoryGetsItsClosingSeparator) {
    struct Case {
        std::string written;
        std::uint32_t result;
        Text expected;
    };
    const Case cases[] = {
        {"C:\\WINDOWS", 10, u"C:\\WINDOWS\\"},
        {"C:\\", 3, u"C:\\"},
        {"/usr/share/windows/", 19, u"/usr/share/windows/"},
        {"  D:\\WINNT  ", 12, u"D:\\WINNT\\"},
        {"C:\\Programmi\xE8", 13, u"C:\\Programmi\u00E8\\"},
        {"", 5, u"\\"}, // succeeded, but the buffer holds only its own blanks
        {"C:\\WINDOWS", 0, u""},
        {"C:\\WINDOWS", 0x80000000U, u""}, // negative as a signed 32-bit number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        systemReports(c.written, c.result);
        EXPECT_EQ(LeggiDirectoryWindows(), c.expected);
        EXPECT_EQ(sizeSeen, 255U);
        EXPECT_EQ(bufferSeen, std::string(255, ' '));
    }
}

TEST_F(SystemHelpersTest, EmptyBufferReadsAsSeparatorAlone) {
    // Nothing written at all: the buffer stays 255 blanks.
    system.windowsDirectoryQuery = [](char*, std::uint32_t) { return 4U; };
    EXPECT_EQ(LeggiDirectoryWindows(), u"\\");
}

TEST_F(SystemHelpersTest, AFailingQueryIsAnErrorOfTheCaller) {
    system.failOperation(Operation::WindowsDirectory, 7);
    EXPECT_THROW(LeggiDirectoryWindows(), platform::RuntimeError);
}

TEST(TroncaAlNul, CutsAtTheFirstNul) {
    using namespace std::string_literals;
    struct Case {
        Text input;
        Text expected;
    };
    const Case cases[] = {
        {u"", u""},
        {u"C:\\WINDOWS", u"C:\\WINDOWS"},
        {u"\0abc"s, u""},
        {u"ab  \0cd\0e"s, u"ab  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TroncaAlNul(c.input), c.expected);
    }
    // The caller's text is never changed: it is taken by value or as a constant.
    static_assert(std::is_invocable_r_v<Text, decltype(&TroncaAlNul), const Text&>);
}

TEST(TroncaAlNul, ANulBeyondPosition32767Overflows) {
    Text atLimit(32766, u'x');
    atLimit += u'\0';
    EXPECT_EQ(TroncaAlNul(atLimit), Text(32766, u'x'));

    Text pastLimit(32767, u'x');
    pastLimit += u'\0';
    try {
        TroncaAlNul(pastLimit);
        FAIL() << "no overflow";
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.number(), 6);
    }

    const Text longWithoutNul(40000, u'x');
    EXPECT_EQ(TroncaAlNul(longWithoutNul), longWithoutNul);
    Text earlyNul = longWithoutNul;
    earlyNul[5] = u'\0';
    EXPECT_EQ(TroncaAlNul(earlyNul), Text(5, u'x'));
}

class NumeroDataTest : public ProgramTest {};

TEST_F(NumeroDataTest, GivesYearMonthDay) {
    struct Case {
        platform::CivilDate date;
        platform::TimeOfDay time;
        Long expected;
    };
    const Case cases[] = {
        {{2026, 12, 5}, {}, 20261205},          {{2027, 1, 1}, {}, 20270101},
        {{2026, 12, 31}, {}, 20261231},         {{2026, 12, 5}, {23, 59, 59}, 20261205},
        {{1899, 12, 29}, {6, 0, 0}, 18991229},  {{100, 1, 1}, {}, 1000101},
        {{9999, 12, 31}, {12, 0, 0}, 99991231},
    };
    for (const ShortDateForm form :
         {ShortDateForm{}, ShortDateForm{platform::DateOrder::MonthDayYear, u'-', true, false},
          ShortDateForm{platform::DateOrder::YearMonthDay, u'.', true, true}}) {
        system.dateForm = form;
        for (const auto& c : cases) {
            EXPECT_EQ(NumeroData(makeDate(c.date, c.time)), c.expected);
        }
    }
    // The caller's value is never changed: it is taken by value or as a constant.
    static_assert(std::is_invocable_r_v<Long, decltype(&NumeroData), const platform::Variant&>);
}

TEST_F(NumeroDataTest, FirstOfJanuaryFollowsLastOfDecember) {
    for (int year = 101; year <= 9999; year += 97) {
        const Long january = NumeroData(makeDate({year, 1, 1}));
        const Long december = NumeroData(makeDate({year - 1, 12, 31}));
        EXPECT_EQ(january, year * 10000 + 101);
        EXPECT_EQ(december, (year - 1) * 10000 + 1231);
        EXPECT_LT(december, january);
    }
}

TEST_F(NumeroDataTest, FourDigitYearsHoldOverTheWholeDateRange) {
    const double first = makeDate({100, 1, 1}).serial;
    const double last = makeDate({9999, 12, 31}).serial;
    Long previous = 0;
    int mismatches = 0;
    for (double serial = first; serial <= last; serial += 1.0) {
        const Date date{serial};
        const auto civil = platform::civilDateOf(date);
        const Long number = NumeroData(date);
        if (number != civil.year * 10000 + civil.month * 100 + civil.day || number <= previous) {
            ++mismatches;
        }
        previous = number;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(NumeroDataTest, TwoDigitYearsAreReadInTheWindow) {
    system.dateForm.fourDigitYear = false;
    struct Case {
        platform::CivilDate date;
        Long expected;
    };
    const Case cases[] = {
        {{2026, 12, 24}, 20261224}, {{1950, 12, 5}, 19501205}, {{1850, 1, 1}, 19500101},
        {{2029, 12, 31}, 20291231}, {{2030, 1, 1}, 19300101},  {{1930, 1, 1}, 19300101},
        {{100, 3, 1}, 20000301},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumeroData(makeDate(c.date)), c.expected);
    }
}

TEST_F(NumeroDataTest, AValueThatIsNoDateRaisesTheConversionError) {
    struct Case {
        platform::Variant value;
        Long error;
    };
    const Case cases[] = {
        {std::monostate{}, 13},    {platform::Null{}, 94},          {Text(u"non è una data"), 13},
        {Text(u"31/02/2026"), 13}, {Text(u"24/12/2026 25:00"), 13},
    };
    for (const auto& c : cases) {
        try {
            NumeroData(c.value);
            ADD_FAILURE() << "no error for case " << c.error;
        } catch (const platform::RuntimeError& error) {
            EXPECT_EQ(error.number(), c.error);
        }
    }
    EXPECT_EQ(NumeroData(Text(u" 24/12/2026 10:30 ")), 20261224);
}

} // namespace
} // namespace pravelon_test
