#include "platform/runtime/runtime_error.h"
#include "platform/runtime/text.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace platform;

TEST(Text, RunTimeFunctions) {
    EXPECT_EQ(spaces(3), u"   ");
    EXPECT_EQ(spaces(0), u"");
    EXPECT_EQ(trimBlanks(u"  a b  "), u"a b");
    EXPECT_EQ(trimBlanks(u"    "), u"");
    EXPECT_EQ(trimBlanks(u"\ta "), u"\ta"); // only blanks are trimmed
    EXPECT_EQ(leftChars(u"abc", 2), u"ab");
    EXPECT_EQ(leftChars(u"abc", 9), u"abc");
    EXPECT_EQ(rightChars(u"abc", 1), u"c");
    EXPECT_EQ(rightChars(u"", 1), u"");
    EXPECT_EQ(findUnit(u"abcb", u'b'), 2);
    EXPECT_EQ(findUnit(u"abcb", u'b', 3), 4);
    EXPECT_EQ(findUnit(u"abc", u'z'), 0);
    EXPECT_EQ(findUnit(u"", u'a'), 0);
    EXPECT_EQ(characterFromCode(13), u"\r");
    EXPECT_EQ(characterFromCode(0x00E8), u"è");
    EXPECT_EQ(decimal(-1), u"-1");
    EXPECT_EQ(decimal(0), u"0");
    EXPECT_EQ(decimal(-2147483648LL), u"-2147483648");
}

TEST(Text, InvalidArgumentsRaiseInvalidCall) {
    for (const auto& call : std::vector<std::function<void()>>{
             [] { spaces(-1); }, [] { leftChars(u"a", -1); }, [] { rightChars(u"a", -1); },
             [] { findUnit(u"a", u'a', 0); }, [] { characterFromCode(-1); },
             [] { characterFromCode(65536); }}) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), 5);
        }
    }
}

TEST(Text, NarrowingToIntegerOverflowsPast16Bits) {
    EXPECT_EQ(toInteger(32767), 32767);
    EXPECT_EQ(toInteger(-32768), -32768);
    for (const std::int64_t value : {32768LL, -32769LL, 2147483647LL}) {
        try {
            toInteger(value);
            ADD_FAILURE() << value;
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), 6);
            EXPECT_EQ(error.description(), u"Overflow");
        }
    }
}

TEST(Text, Utf8RoundTrip) {
    const Text text = u"«Pravelon» è È € \U0001F600";
    const std::string utf8 = toUtf8(text);
    EXPECT_EQ(utf8, "\u00ABPravelon\u00BB \u00E8 \u00C8 \u20AC \U0001F600");
    EXPECT_EQ(fromUtf8(utf8), text);
    EXPECT_EQ(fromUtf8("a\xFF"
                       "b"),
              u"a\uFFFDb");
    EXPECT_EQ(toUtf8(Text(1, char16_t(0xD800))), "\uFFFD");
}

TEST(Text, CodePointsJoinSurrogatePairsAndKeepLoneSurrogates) {
    EXPECT_EQ(codePoints(u"a\U0001F600b"), U"a\U0001F600b");
    const Text lone{char16_t(0xDC00), u'x', char16_t(0xD800), u'y', char16_t(0xD83D)};
    EXPECT_EQ(codePoints(lone), (std::u32string{0xDC00, U'x', 0xD800, U'y', 0xD83D}));
}

TEST(Text, Windows1252) {
    EXPECT_EQ(toWindows1252(u"è€«»\u0100"), "\xE8\x80\xAB\xBB?");
    EXPECT_EQ(fromWindows1252("\xE8\x80\x81"), u"è€\u0081");
    EXPECT_EQ(fromWindows1252(std::string("a\0b", 3)), (Text{u'a', u'\0', u'b'}));
}

} // namespace
