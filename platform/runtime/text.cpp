#include "platform/runtime/text.h"

#include "platform/runtime/runtime_error.h"

#include <algorithm>
#include <array>

namespace platform {

Text spaces(std::int32_t count) {
    if (count < 0) {
        raiseError(error_number::InvalidCall);
    }
    return Text(static_cast<std::size_t>(count), u' ');
}

Text trimBlanks(TextView text) {
    const auto first = text.find_first_not_of(u' ');
    if (first == TextView::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(u' ');
    return Text(text.substr(first, last - first + 1));
}

Text leftChars(TextView text, std::int32_t count) {
    if (count < 0) {
        raiseError(error_number::InvalidCall);
    }
    return Text(text.substr(0, static_cast<std::size_t>(count)));
}

Text rightChars(TextView text, std::int32_t count) {
    if (count < 0) {
        raiseError(error_number::InvalidCall);
    }
    const auto n = std::min(text.size(), static_cast<std::size_t>(count));
    return Text(text.substr(text.size() - n));
}

std::int32_t findUnit(TextView text, char16_t unit, std::int32_t start) {
    if (start < 1) {
        raiseError(error_number::InvalidCall);
    }
    if (static_cast<std::size_t>(start) > text.size()) {
        return 0;
    }
    const auto at = text.find(unit, static_cast<std::size_t>(start - 1));
    return at == TextView::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

Text characterFromCode(std::int32_t code) {
    if (code < 0 || code > 0xFFFF) {
        raiseError(error_number::InvalidCall);
    }
    return Text(1, static_cast<char16_t>(code));
}

Text decimal(std::int64_t value) {
    const std::string digits = std::to_string(value);
    return Text(digits.begin(), digits.end());
}

std::int16_t toInteger(std::int64_t value) {
    if (value < -32768 || value > 32767) {
        raiseError(error_number::Overflow);
    }
    return static_cast<std::int16_t>(value);
}

std::u32string codePoints(TextView text) {
    std::u32string characters;
    characters.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t character = text[i];
        if (character >= 0xD800 && character < 0xDC00 && i + 1 < text.size() &&
            text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            character = 0x10000 + ((character - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        characters.push_back(character);
    }
    return characters;
}

std::string toUtf8(TextView text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

Text fromUtf8(std::string_view utf8) {
    Text out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = lead < 0x80         ? 0
                    : (lead >> 5) == 6  ? 1
                    : (lead >> 4) == 14 ? 2
                    : (lead >> 3) == 30 ? 3
                                        : -1;
        char32_t c = extra == 0   ? lead
                     : extra == 1 ? lead & 0x1F
                     : extra == 2 ? lead & 0x0F
                                  : lead & 0x07;
        bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < utf8.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid || c > 0x10FFFF) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(extra) + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

namespace {
// Windows-1252 bytes 0x80..0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

std::string toWindows1252(TextView text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        const auto it = std::find(HighControls.begin(), HighControls.end(), c);
        out += it != HighControls.end() && c != 0
                   ? static_cast<char>(0x80 + (it - HighControls.begin()))
                   : '?';
    }
    return out;
}

Text fromWindows1252(std::string_view bytes) {
    Text out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        if (byte >= 0x80 && byte < 0xA0) {
            const char16_t mapped = HighControls[byte - 0x80];
            out += mapped != 0 ? mapped : static_cast<char16_t>(byte);
        } else {
            out += static_cast<char16_t>(byte);
        }
    }
    return out;
}

} // namespace platform
