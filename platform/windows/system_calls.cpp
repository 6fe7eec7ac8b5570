#include "platform/windows/system_calls.h"

#include "platform/runtime/regional_dates.h"
#include "platform/runtime/runtime_error.h"
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <oleauto.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <optional>
#include <vector>

namespace platform::windows {

namespace {

using GetWindowsDirectoryAFunction = UINT(WINAPI*)(LPSTR, UINT);

GetWindowsDirectoryAFunction bindGetWindowsDirectoryA() {
    // kernel32 is loaded into every process: take that one, never one found on a search path.
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) {
        raiseError(error_number::LibraryLoadFailed);
    }
    const FARPROC address = GetProcAddress(kernel32, "GetWindowsDirectoryA");
    if (address == nullptr) {
        raiseError(error_number::EntryPointNotFound);
    }
    // Through void (*)() so that the compiler accepts the change of signature.
    return reinterpret_cast<GetWindowsDirectoryAFunction>(reinterpret_cast<void (*)()>(address));
}

// The run-time error for an oleaut32 conversion that failed.
[[noreturn]] void raiseConversionError(HRESULT result) {
    switch (result) {
    case E_OUTOFMEMORY:
        raiseError(error_number::OutOfMemory);
    case DISP_E_OVERFLOW:
        raiseError(error_number::Overflow);
    default:
        raiseError(error_number::TypeMismatch);
    }
}

Text localeInfo(LCID locale, LCTYPE type) {
    wchar_t buffer[128] = {};
    const int length = GetLocaleInfoW(locale, type, buffer, static_cast<int>(std::size(buffer)));
    return length > 1 ? fromWide(std::wstring_view(buffer, static_cast<std::size_t>(length - 1)))
                      : Text();
}

void addName(std::vector<Text>& names, Text name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(std::move(name));
    }
}

// Every written form of the months, weekdays, eras and designators of the locale.
DateNames namesOf(LCID locale, CALID calendar) {
    DateNames names;
    for (LCTYPE month = 0; month < 12; ++month) {
        for (const LCTYPE form : {LOCALE_SMONTHNAME1, LOCALE_SABBREVMONTHNAME1}) {
            addName(names.months[month], localeInfo(locale, form + month));
            addName(names.months[month],
                    localeInfo(locale, (form + month) | LOCALE_RETURN_GENITIVE_NAMES));
        }
    }
    for (LCTYPE day = 0; day < 7; ++day) {
        addName(names.weekdays, localeInfo(locale, LOCALE_SDAYNAME1 + day));
        addName(names.weekdays, localeInfo(locale, LOCALE_SABBREVDAYNAME1 + day));
    }
    for (const CALTYPE type : {CAL_SERASTRING, CAL_SABBREVERASTRING}) {
        wchar_t buffer[80] = {};
        const int length = GetCalendarInfoW(locale, calendar, type, buffer,
                                            static_cast<int>(std::size(buffer)), nullptr);
        if (length > 1) {
            addName(names.eras,
                    fromWide(std::wstring_view(buffer, static_cast<std::size_t>(length - 1))));
        }
    }
    names.am = localeInfo(locale, LOCALE_S1159);
    names.pm = localeInfo(locale, LOCALE_S2359);
    return names;
}

// Years the locale's calendar counts ahead of the Gregorian one, where it differs only in that.
std::optional<int> yearsAhead(CALID calendar) {
    switch (calendar) {
    case CAL_THAI:
        return 543;
    case CAL_KOREA:
        return 2333;
    case CAL_TAIWAN:
        return -1911;
    default:
        return std::nullopt;
    }
}

// A text oleaut32 refused, read by the locale's patterns. Where the locale's calendar may be
// meant as well as the Gregorian one, the day the system itself writes so wins.
std::optional<Date> readByLocalePatterns(const Text& text, LCID locale) {
    const CALID calendar = static_cast<CALID>(
        std::wcstol(toWide(localeInfo(locale, LOCALE_ICALENDARTYPE)).c_str(), nullptr, 10));
    const DateNames names = namesOf(locale, calendar == 0 ? CAL_GREGORIAN : calendar);
    const auto reading =
        readRegionalDate(text, datePatternFromPicture(localeInfo(locale, LOCALE_SSHORTDATE)),
                         datePatternFromPicture(localeInfo(locale, LOCALE_STIMEFORMAT)), names);
    if (!reading) {
        return std::nullopt;
    }
    std::vector<Date> candidates;
    if (const auto gregorian = gregorianDateOf(*reading)) {
        candidates.push_back(*gregorian);
    }
    if (const auto ahead = yearsAhead(calendar)) {
        if (const auto local = gregorianDateOf(*reading, -*ahead)) {
            candidates.push_back(*local);
        }
    }
    if (candidates.empty()) {
        return std::nullopt;
    }
    const Text trimmed = trimBlanks(text);
    for (const Date candidate : candidates) {
        if (trimmed.starts_with(dateToText(candidate, locale))) {
            return candidate;
        }
    }
    return candidates.front();
}

} // namespace

std::uint32_t windowsDirectoryA(char* buffer, std::uint32_t size) {
    static const GetWindowsDirectoryAFunction getWindowsDirectoryA = bindGetWindowsDirectoryA();
    return getWindowsDirectoryA(buffer, size);
}

std::string toAnsi(const Text& text) {
    if (text.empty()) {
        return {};
    }
    const std::wstring wide = toWide(text);
    const int length = static_cast<int>(wide.size());
    const int needed =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        raiseError(error_number::InvalidCall);
    }
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), length, bytes.data(), needed, nullptr, nullptr);
    return bytes;
}

Text fromAnsi(const std::string& bytes) {
    if (bytes.empty()) {
        return {};
    }
    const int length = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    if (needed <= 0) {
        raiseError(error_number::InvalidCall);
    }
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, wide.data(), needed);
    return fromWide(wide);
}

Text executableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            raiseError(error_number::InvalidCall);
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2); // cut short: try a larger buffer
    }
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        return {};
    }
    // "C:\Pravelon.exe" lies in "C:\"; "C:\Programmi\Pravelon.exe" in "C:\Programmi".
    const bool driveRoot = separator == 2 && path[1] == L':';
    path.resize(driveRoot ? separator + 1 : separator);
    return fromWide(path);
}

Date today() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return makeDate({now.wYear, now.wMonth, now.wDay});
}

Text dateToText(Date date) {
    return dateToText(date, LOCALE_USER_DEFAULT);
}

Date dateFromText(const Text& text) {
    return dateFromText(text, LOCALE_USER_DEFAULT);
}

Text dateToText(Date date, std::uint32_t locale) {
    BSTR text = nullptr;
    const HRESULT result = VarBstrFromDate(date.serial, locale, 0, &text);
    if (FAILED(result)) {
        raiseConversionError(result);
    }
    Text converted(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
    SysFreeString(text);
    return converted;
}

Date dateFromText(const Text& text, std::uint32_t locale) {
    std::wstring wide = toWide(text);
    DATE date = 0.0;
    const HRESULT result = VarDateFromStr(wide.data(), locale, VAR_DATEVALUEONLY, &date);
    if (SUCCEEDED(result)) {
        return dateOnly(Date{date});
    }
    if (result != E_OUTOFMEMORY) {
        if (const auto read = readByLocalePatterns(text, locale)) {
            return *read;
        }
    }
    raiseConversionError(result);
}

} // namespace platform::windows
