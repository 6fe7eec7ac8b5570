#include "platform/accessibility/text_boundaries.h"

#include <algorithm>

namespace platform {

namespace {

bool isWordCharacter(char32_t c) {
    if ((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) {
        return true;
    }
    // Letters beyond ASCII; the Latin-1 signs and punctuation are not.
    return c >= 0xC0 && c != 0xD7 && c != 0xF7 && !(c >= 0x2000 && c <= 0x206F);
}

bool isBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0xA0;
}

bool endsSentence(char32_t c) {
    return c == U'.' || c == U'!' || c == U'?';
}

// The positions 0..size where a boundary of this kind stands.
std::vector<int> boundaries(std::u32string_view text, const std::vector<int>& lineStarts,
                            TextBoundary boundary) {
    const int size = static_cast<int>(text.size());
    std::vector<int> at;
    const auto word = [&](int i) { return i >= 0 && i < size && isWordCharacter(text[i]); };
    switch (boundary) {
    case TextBoundary::Character:
        for (int i = 0; i <= size; ++i) {
            at.push_back(i);
        }
        break;
    case TextBoundary::WordStart:
        for (int i = 0; i < size; ++i) {
            if (word(i) && !word(i - 1)) {
                at.push_back(i);
            }
        }
        break;
    case TextBoundary::WordEnd:
        for (int i = 1; i <= size; ++i) {
            if (word(i - 1) && !word(i)) {
                at.push_back(i);
            }
        }
        break;
    case TextBoundary::SentenceStart:
    case TextBoundary::SentenceEnd:
        for (int i = 0; i < size; ++i) {
            if (!endsSentence(text[i]) || (i + 1 < size && !isBlank(text[i + 1]))) {
                continue;
            }
            int next = i + 1;
            if (boundary == TextBoundary::SentenceStart) {
                while (next < size && isBlank(text[next])) {
                    ++next;
                }
            }
            at.push_back(next);
        }
        break;
    case TextBoundary::LineStart:
        for (const int start : lineStarts) {
            if (start > 0 && start <= size) {
                at.push_back(start);
            }
        }
        break;
    case TextBoundary::LineEnd:
        // Each line's end before its break: a line's trailing line feed belongs to the next
        // range, as the lines' ends are read.
        for (std::size_t l = 0; l < lineStarts.size(); ++l) {
            int end = l + 1 < lineStarts.size() ? lineStarts[l + 1] : size;
            end = std::min(end, size);
            if (end > 0 && end < size + 1 && l + 1 < lineStarts.size() && text[end - 1] == U'\n') {
                --end;
            }
            at.push_back(end);
        }
        break;
    }
    at.push_back(0);
    at.push_back(size);
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    return at;
}

TextRange around(const std::vector<int>& at, int offset) {
    // The last boundary at or before the offset, and the first after it.
    auto next = std::upper_bound(at.begin(), at.end(), offset);
    if (next == at.end()) {
        return {at.back(), at.back()};
    }
    return {*(next - 1), *next};
}

} // namespace

TextRange textRange(std::u32string_view text, const std::vector<int>& lineStarts, int offset,
                    TextBoundary boundary, Side side) {
    const int size = static_cast<int>(text.size());
    if (offset < 0 || offset > size) {
        offset = offset < 0 ? 0 : size;
    }
    const std::vector<int> at = boundaries(text, lineStarts, boundary);
    const TextRange here = offset >= size ? TextRange{size, size} : around(at, offset);
    switch (side) {
    case Side::At:
        return here;
    case Side::Before:
        if (here.start == 0) {
            return {0, 0};
        }
        return around(at, here.start - 1);
    case Side::After:
        if (here.end >= size) {
            return {size, size};
        }
        return around(at, here.end);
    }
    return here;
}

TextRange unitAt(std::u32string_view text, const std::vector<int>& lineStarts, int offset,
                 TextUnit unit) {
    const int size = static_cast<int>(text.size());
    if (offset < 0 || offset >= size) {
        return {size, size};
    }
    switch (unit) {
    case TextUnit::Character:
        return {offset, offset + 1};
    case TextUnit::Word: {
        // The word, or the run between two words, that holds the offset.
        const bool word = isWordCharacter(text[offset]);
        int start = offset;
        int end = offset;
        while (start > 0 && isWordCharacter(text[start - 1]) == word) {
            --start;
        }
        while (end < size && isWordCharacter(text[end]) == word) {
            ++end;
        }
        return {start, end};
    }
    case TextUnit::Sentence: {
        TextRange range = textRange(text, lineStarts, offset, TextBoundary::SentenceStart);
        while (range.end > range.start && isBlank(text[range.end - 1])) {
            --range.end;
        }
        return range;
    }
    case TextUnit::Line: {
        TextRange range = textRange(text, lineStarts, offset, TextBoundary::LineStart);
        if (range.end > range.start && text[range.end - 1] == U'\n') {
            --range.end;
        }
        return range;
    }
    case TextUnit::Paragraph: {
        int start = offset;
        int end = offset;
        while (start > 0 && text[start - 1] != U'\n') {
            --start;
        }
        while (end < size && text[end] != U'\n') {
            ++end;
        }
        return {start, end};
    }
    }
    return {offset, offset + 1};
}

} // namespace platform
