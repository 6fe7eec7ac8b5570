// What the screen-reader clients of the Windows tests share: starting the program, waiting for
// a condition while the messages run, finding the program's windows, and printing texts.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <string>

namespace client {

// A text as the clients print it: UTF-8 in double quotes, line breaks and quotes escaped.
inline std::string quoted(const wchar_t* text) {
    std::string bytes;
    if (text != nullptr) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        if (size > 0) {
            bytes.resize(static_cast<std::size_t>(size));
            WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
            bytes.pop_back();
        }
    }
    std::string out = "\"";
    for (const char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

inline VARIANT childId(long id) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// Starts the program (it inherits this process's environment), or returns false.
inline bool start(const wchar_t* program, PROCESS_INFORMATION& started) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring command = L"\"" + std::wstring(program) + L"\"";
    return CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &started) != 0;
}

inline bool running(HANDLE process) {
    return WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

// Runs the messages (events come as messages) until `done`; false if the program ends first.
// `done` is asked again whenever a message comes and, for a state that sends none, every
// `interval` milliseconds.
template <typename Done> bool pumpUntil(HANDLE process, Done done, DWORD interval = INFINITE) {
    while (!done()) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, interval, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
        if (woken == WAIT_OBJECT_0 && !done()) {
            return false;
        }
    }
    return true;
}

// The visible top-level window of that process whose class is `className`, or null.
inline HWND windowOf(DWORD process, const wchar_t* className) {
    struct Search {
        DWORD process;
        const wchar_t* className;
        HWND found;
    } search{process, className, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (owner == s.process && IsWindowVisible(window) &&
                std::wstring(name) == s.className) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline unsigned long hex(HRESULT result) {
    return static_cast<unsigned long>(result);
}

} // namespace client
