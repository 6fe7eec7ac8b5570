// A screen reader's view of Pravelon.exe, from another process, through MSAA.
//
//     accessibility_client.exe PROGRAM
//
// starts the program, waits for the focus and name-change events of its client area, reads the
// tree with AccessibleObjectFromWindow, runs the button's default action and waits for the
// program to end. It prints what it saw, one line each, for accessibility_test.py to check
// (LABELLED-BY and LABEL-FOR are the children accNavigate gives for those relations, 0 for none):
//
//     event focus CHILD | event name CHILD | event state CHILD
//     client LEFT TOP WIDTH HEIGHT
//     node CHILD ROLE STATE LEFT TOP WIDTH HEIGHT "NAME" "DEFAULT ACTION" LABELLED-BY LABEL-FOR
//     action HRESULT
//     exit STATUS
//
//     accessibility_client.exe --behind-box PROGRAM
//
// starts a program that shows a message box over its main window, and once the box is up reads
// the main window's button, runs its default action and asks it to take the focus; then answers
// the box (its OK), and once the window is enabled again reads and presses the button again. It
// prints, after the box's line `box ENABLED` (whether the main window is enabled), a `button`
// and an `action` line for each of the two moments, the answer to the focus request and where
// the program's focus is after it, `box closed` between the two moments if the program still
// runs then, and its end:
//
//     box ENABLED
//     button STATE
//     action HRESULT
//     select HRESULT focus window|elsewhere
//     box closed
//     ...
//     exit STATUS
#include "accessibility_client_support.h"

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <string>

namespace {

// {618736E0-3C3D-11CF-810C-00AA00389B71}; the import library's IID_IAccessible is an imported
// datum, not a constant.
constexpr IID IidIAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// accNavigate's relations, as screen readers ask for them.
constexpr long NavRelationLabelFor = 0x1002;
constexpr long NavRelationLabelledBy = 0x1003;

constexpr wchar_t MainWindowClass[] = L"PravelonQuadro";
constexpr wchar_t MessageBoxClass[] = L"#32770";
// Often enough to see a window come or be enabled that sends this client no event.
constexpr DWORD PollInterval = 20;

HWND programWindow = nullptr;
DWORD programId = 0;
bool focusSeen = false;
bool nameSeen = false;

void CALLBACK onEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                      DWORD) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != programId || object != OBJID_CLIENT) {
        return;
    }
    if (event == EVENT_OBJECT_FOCUS) {
        programWindow = window;
        focusSeen = true;
        std::printf("event focus %ld\n", child);
    } else if (event == EVENT_OBJECT_NAMECHANGE) {
        programWindow = window;
        nameSeen = true;
        std::printf("event name %ld\n", child);
    } else if (event == EVENT_OBJECT_STATECHANGE) {
        std::printf("event state %ld\n", child);
    }
    std::fflush(stdout);
}

IAccessible* clientOf(HWND window) {
    IAccessible* accessible = nullptr;
    const HRESULT result =
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IidIAccessible,
                                   reinterpret_cast<void**>(&accessible));
    if (FAILED(result) || accessible == nullptr) {
        std::fprintf(stderr, "AccessibleObjectFromWindow failed: 0x%08lx\n", client::hex(result));
        return nullptr;
    }
    return accessible;
}

long roleOf(IAccessible* accessible, long id) {
    VARIANT role;
    VariantInit(&role);
    accessible->get_accRole(client::childId(id), &role);
    return role.vt == VT_I4 ? role.lVal : -1;
}

// The child that accNavigate gives from `id` that way, or 0.
long related(IAccessible* accessible, long id, long relation) {
    VARIANT to;
    VariantInit(&to);
    const HRESULT result = accessible->accNavigate(relation, client::childId(id), &to);
    return result == S_OK && to.vt == VT_I4 ? to.lVal : 0;
}

long buttonOf(IAccessible* accessible) {
    long count = 0;
    accessible->get_accChildCount(&count);
    for (long id = 1; id <= count; ++id) {
        if (roleOf(accessible, id) == ROLE_SYSTEM_PUSHBUTTON) {
            return id;
        }
    }
    return -1;
}

DWORD waitForEnd(HANDLE process) {
    // The events still on their way are heard until then.
    client::pumpUntil(process, [] { return false; });
    DWORD status = 0;
    GetExitCodeProcess(process, &status);
    std::printf("exit %lu\n", status);
    return status;
}

int readAndAct(const wchar_t* program) {
    PROCESS_INFORMATION started{};
    if (!client::start(program, started)) {
        std::fprintf(stderr, "the program did not start: %lu\n", GetLastError());
        return 3;
    }
    programId = started.dwProcessId;
    if (!client::pumpUntil(started.hProcess, [] { return focusSeen && nameSeen; })) {
        std::fprintf(stderr, "the program ended before its focus and name events\n");
        return 4;
    }

    RECT area{};
    GetClientRect(programWindow, &area);
    POINT corner{0, 0};
    ClientToScreen(programWindow, &corner);
    std::printf("client %ld %ld %ld %ld\n", corner.x, corner.y, area.right, area.bottom);

    IAccessible* accessible = clientOf(programWindow);
    if (accessible == nullptr) {
        TerminateProcess(started.hProcess, 99);
        return 5;
    }
    long count = 0;
    accessible->get_accChildCount(&count);
    for (long id = 0; id <= count; ++id) {
        const VARIANT child = client::childId(id);
        BSTR name = nullptr;
        BSTR action = nullptr;
        VARIANT state;
        VariantInit(&state);
        accessible->get_accName(child, &name);
        accessible->get_accDefaultAction(child, &action);
        accessible->get_accState(child, &state);
        long left = 0, top = 0, width = 0, height = 0;
        accessible->accLocation(&left, &top, &width, &height, child);
        std::printf("node %ld %ld 0x%lx %ld %ld %ld %ld %s %s %ld %ld\n", id,
                    roleOf(accessible, id), state.lVal, left, top, width, height,
                    client::quoted(name).c_str(), client::quoted(action).c_str(),
                    related(accessible, id, NavRelationLabelledBy),
                    related(accessible, id, NavRelationLabelFor));
        SysFreeString(name);
        SysFreeString(action);
    }
    std::fflush(stdout);

    const HRESULT result = accessible->accDoDefaultAction(client::childId(buttonOf(accessible)));
    std::printf("action 0x%08lx\n", client::hex(result));
    std::fflush(stdout);
    accessible->Release();
    waitForEnd(started.hProcess);
    return 0;
}

// The button's state and the answer to its default action, as the program gives them now.
void pressButton(IAccessible* accessible) {
    const long button = buttonOf(accessible);
    VARIANT state;
    VariantInit(&state);
    accessible->get_accState(client::childId(button), &state);
    std::printf("button 0x%lx\n", state.lVal);
    const HRESULT result = accessible->accDoDefaultAction(client::childId(button));
    std::printf("action 0x%08lx\n", client::hex(result));
    std::fflush(stdout);
}

int pressBehindBox(const wchar_t* program) {
    PROCESS_INFORMATION started{};
    if (!client::start(program, started)) {
        std::fprintf(stderr, "the program did not start: %lu\n", GetLastError());
        return 3;
    }
    programId = started.dwProcessId;
    HWND box = nullptr;
    HWND window = nullptr;
    const bool up = client::pumpUntil(
        started.hProcess,
        [&] {
            box = client::windowOf(programId, MessageBoxClass);
            window = client::windowOf(programId, MainWindowClass);
            return box != nullptr && window != nullptr;
        },
        PollInterval);
    if (!up) {
        std::fprintf(stderr, "the program ended before its box and its window showed\n");
        return 4;
    }
    std::printf("box %d\n", IsWindowEnabled(window) ? 1 : 0);
    IAccessible* accessible = clientOf(window);
    if (accessible == nullptr) {
        TerminateProcess(started.hProcess, 99);
        return 5;
    }
    pressButton(accessible);
    const HRESULT selected =
        accessible->accSelect(SELFLAG_TAKEFOCUS, client::childId(buttonOf(accessible)));
    GUITHREADINFO focus{};
    focus.cbSize = sizeof(focus);
    GetGUIThreadInfo(started.dwThreadId, &focus);
    std::printf("select 0x%08lx focus %s\n", client::hex(selected),
                focus.hwndFocus == window ? "window" : "elsewhere");
    std::fflush(stdout);
    // One more call goes through the program's loop after whatever the action left for it.
    buttonOf(accessible);
    if (client::running(started.hProcess)) {
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        if (client::pumpUntil(
                started.hProcess, [&] { return IsWindowEnabled(window) != 0; }, PollInterval)) {
            std::printf("box closed\n");
            pressButton(accessible);
        }
    }
    accessible->Release();
    waitForEnd(started.hProcess);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const bool behindBox = argc == 3 && std::wstring(argv[1]) == L"--behind-box";
    if (argc != 2 && !behindBox) {
        std::fprintf(stderr, "usage: accessibility_client [--behind-box] PROGRAM\n");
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
    const int status = behindBox ? pressBehindBox(argv[2]) : readAndAct(argv[1]);
    UnhookWinEvent(hook);
    return status;
}
