#include "platform/runtime/variant.h"

#include "platform/runtime/runtime.h"

namespace platform {

Text textOf(const Variant& value) {
    if (std::holds_alternative<Null>(value)) {
        raiseError(error_number::InvalidUseOfNull);
    }
    if (const auto* date = std::get_if<Date>(&value)) {
        return dateToText(*date);
    }
    if (const auto* text = std::get_if<Text>(&value)) {
        return *text;
    }
    return {};
}

Date dateValueOf(const Text& text) {
    return dateOnly(dateFromText(text));
}

} // namespace platform
