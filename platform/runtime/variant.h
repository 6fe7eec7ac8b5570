// The run-time's value that may hold nothing, Null, a date or a text, and its conversions.
#pragma once

#include "platform/runtime/date.h"
#include "platform/runtime/text.h"

#include <variant>

namespace platform {

struct Null {};

using Variant = std::variant<std::monostate, Null, Date, Text>;

// Nothing gives the empty text, Null the invalid-use-of-Null error, a date its general text.
Text textOf(const Variant& value);
// The date a text reads as in the regional form, with any time of day dropped.
Date dateValueOf(const Text& text);

} // namespace platform
