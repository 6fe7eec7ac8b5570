#include "platform/windows/system_calls.h"

#include "platform/runtime/runtime_error.h"
#include "platform/windows/date_conversions.h"
#include "platform/windows/wide_text.h"

#include <windows.h>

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
    return dateToText(date, regionalDateSettings(locale));
}

Date dateFromText(const Text& text, std::uint32_t locale) {
    return dateFromText(text, regionalDateSettings(locale));
}

} // namespace platform::windows
