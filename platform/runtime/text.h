// Text values of the run-time: UTF-16 strings, positions counted in UTF-16 units from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using Text = std::u16string;
using TextView = std::u16string_view;

// The carriage return that starts a new line inside composed texts.
inline constexpr char16_t CarriageReturn = u'\r';

Text spaces(std::int32_t count);
Text trimBlanks(TextView text);
Text leftChars(TextView text, std::int32_t count);
Text rightChars(TextView text, std::int32_t count);
// Position (from 1) of the first unit equal to `unit` at or after `start`; 0 when there is none.
std::int32_t findUnit(TextView text, char16_t unit, std::int32_t start = 1);
Text characterFromCode(std::int32_t code);
Text decimal(std::int64_t value);

// Narrowing to the run-time's 16-bit Integer; raises the overflow error outside -32768..32767.
std::int16_t toInteger(std::int64_t value);

std::string toUtf8(TextView text);
Text fromUtf8(std::string_view utf8);
// The characters of a text: each surrogate pair one character, a lone surrogate itself.
std::u32string codePoints(TextView text);

// The Western ANSI code page (Windows-1252); units it cannot hold become '?'.
std::string toWindows1252(TextView text);
Text fromWindows1252(std::string_view bytes);

} // namespace platform
