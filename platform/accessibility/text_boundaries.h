// The parts of a text a screen reader asks for by offset: the character, word, sentence, line
// or paragraph at, before or after a character. Offsets count characters (code points); the
// drawn lines come from the text's geometry (their first characters).
#pragma once

#include <string_view>
#include <vector>

namespace platform {

struct TextRange {
    int start = 0;
    int end = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// A text's boundaries as AT-SPI numbers them: a range runs from one boundary to the next.
enum class TextBoundary {
    Character,
    WordStart,
    WordEnd,
    SentenceStart,
    SentenceEnd,
    LineStart,
    LineEnd
};
inline constexpr int TextBoundaryCount = 7;

// The units of GetStringAtOffset: the unit itself, without what separates it from the next.
enum class TextUnit { Character, Word, Sentence, Line, Paragraph };
inline constexpr int TextUnitCount = 5;

enum class Side { At, Before, After };

// The range that holds `offset`, or the one just before or after it; offsets past the text
// give an empty range at its end (at 0 for Before at the start).
TextRange textRange(std::u32string_view text, const std::vector<int>& lineStarts, int offset,
                    TextBoundary boundary, Side side = Side::At);

TextRange unitAt(std::u32string_view text, const std::vector<int>& lineStarts, int offset,
                 TextUnit unit);

} // namespace platform
