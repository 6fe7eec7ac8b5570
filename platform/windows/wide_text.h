// The run-time's texts are UTF-16, as Windows' own wide strings are: these only change the
// character type at the API boundary.
#pragma once

#include "platform/runtime/text.h"

#include <string>
#include <string_view>

namespace platform::windows {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");

inline std::wstring toWide(TextView text) {
    return std::wstring(text.begin(), text.end());
}

inline Text fromWide(std::wstring_view text) {
    return Text(text.begin(), text.end());
}

} // namespace platform::windows
