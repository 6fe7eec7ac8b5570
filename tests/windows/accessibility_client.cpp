// A screen reader's view of Pravelon.exe, from another process: starts the program, waits for
// the focus and name-change events of its client area, reads the tree with
// AccessibleObjectFromWindow, runs the button's default action and waits for the program to
// end. It prints what it saw, one line each, for accessibility_test.py to check:
//
//     event focus CHILD | event name CHILD
//     client LEFT TOP WIDTH HEIGHT
//     node CHILD ROLE STATE LEFT TOP WIDTH HEIGHT "NAME" "DEFAULT ACTION"
//     action HRESULT
//     exit STATUS
//
//     accessibility_client.exe PROGRAM
#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <string>

namespace {

// {618736E0-3C3D-11CF-810C-00AA00389B71}; the import library's IID_IAccessible is an imported
// datum, not a constant.
constexpr IID IidIAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

HWND programWindow = nullptr;
DWORD programId = 0;
bool focusSeen = false;
bool nameSeen = false;

std::string utf8(const wchar_t* text) {
    std::string bytes;
    if (text == nullptr) {
        return "\"\"";
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
        bytes.pop_back();
    }
    std::string quoted = "\"";
    for (const char c : bytes) {
        if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

void CALLBACK onEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                      DWORD) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != programId || object != OBJID_CLIENT) {
        return;
    }
    programWindow = window;
    if (event == EVENT_OBJECT_FOCUS) {
        focusSeen = true;
        std::printf("event focus %ld\n", child);
    } else if (event == EVENT_OBJECT_NAMECHANGE) {
        nameSeen = true;
        std::printf("event name %ld\n", child);
    }
    std::fflush(stdout);
}

// Runs the messages (the events come as messages) until `done`, or until the program ends.
template <typename Done> bool pumpUntil(HANDLE process, Done done) {
    while (!done()) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT);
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

VARIANT childId(long id) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: accessibility_client PROGRAM\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_NAMECHANGE, nullptr, onEvent, 0, 0,
                        WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (hook == nullptr) {
        std::fprintf(stderr, "SetWinEventHook failed: %lu\n", GetLastError());
        return 3;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    if (!CreateProcessW(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
        std::fprintf(stderr, "the program did not start: %lu\n", GetLastError());
        return 3;
    }
    programId = started.dwProcessId;
    if (!pumpUntil(started.hProcess, [] { return focusSeen && nameSeen; })) {
        std::fprintf(stderr, "the program ended before its focus and name events\n");
        return 4;
    }

    RECT client{};
    GetClientRect(programWindow, &client);
    POINT corner{0, 0};
    ClientToScreen(programWindow, &corner);
    std::printf("client %ld %ld %ld %ld\n", corner.x, corner.y, client.right, client.bottom);

    IAccessible* accessible = nullptr;
    HRESULT result =
        AccessibleObjectFromWindow(programWindow, static_cast<DWORD>(OBJID_CLIENT), IidIAccessible,
                                   reinterpret_cast<void**>(&accessible));
    if (FAILED(result) || accessible == nullptr) {
        std::fprintf(stderr, "AccessibleObjectFromWindow failed: 0x%08lx\n",
                     static_cast<unsigned long>(result));
        TerminateProcess(started.hProcess, 99);
        return 5;
    }
    long count = 0;
    accessible->get_accChildCount(&count);
    long button = -1;
    for (long id = 0; id <= count; ++id) {
        const VARIANT child = childId(id);
        BSTR name = nullptr;
        BSTR action = nullptr;
        VARIANT role;
        VARIANT state;
        VariantInit(&role);
        VariantInit(&state);
        accessible->get_accName(child, &name);
        accessible->get_accDefaultAction(child, &action);
        accessible->get_accRole(child, &role);
        accessible->get_accState(child, &state);
        long left = 0, top = 0, width = 0, height = 0;
        accessible->accLocation(&left, &top, &width, &height, child);
        std::printf("node %ld %ld 0x%lx %ld %ld %ld %ld %s %s\n", id, role.lVal, state.lVal, left,
                    top, width, height, utf8(name).c_str(), utf8(action).c_str());
        if (role.lVal == ROLE_SYSTEM_PUSHBUTTON) {
            button = id;
        }
        SysFreeString(name);
        SysFreeString(action);
    }
    std::fflush(stdout);

    result = accessible->accDoDefaultAction(childId(button));
    std::printf("action 0x%08lx\n", static_cast<unsigned long>(result));
    std::fflush(stdout);
    accessible->Release();
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(started.hProcess, &status);
    std::printf("exit %lu\n", status);
    UnhookWinEvent(hook);
    return 0;
}
