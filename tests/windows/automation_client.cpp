// The main window of Pravelon.exe as UI Automation clients read it, from another process, over
// UI Automation's proxy for MSAA servers: the program serves IAccessible only, and UI Automation
// makes elements of it.
//
//     automation_client.exe PROGRAM
//
// starts a program that shows a message box over its main window (the error routine's box at
// start-up), reads the window's elements while the box is up, answers the box (its OK), reads
// them again once the window is enabled, and closes the window. It prints, one line each:
//
//     core CALL HRESULT                        how each entry point of uiautomationcore answered
//     element WHEN CHILD TYPE ENABLED FOCUSABLE NAME
//     exit STATUS
//
// WHEN is `behind` (the box up) or `after`; CHILD 0 is the window, then its children in the order
// UI Automation walks them; TYPE is the control type id; ENABLED and FOCUSABLE are 0 or 1; NAME
// is quoted. A property UI Automation does not give is `-`.
//
// The element of a window is asked for as a screen reader asks for it: the IUIAutomation object,
// then UiaNodeFromHandle, on which it stands. Where neither answers, the proxy is made from the
// window's IAccessible by UiaProviderFromIAccessible, the proxy UI Automation puts over an MSAA
// server.
#include "accessibility_client_support.h"

#include <windows.h>

#include <oleacc.h>
#include <uiautomationclient.h>

#include <cstdio>
#include <string>

namespace {

// uiautomationcore's flat interface (the import library and the header of this tool chain do not
// declare it).
using Node = void*;
enum NavigateDirection {
    NavigateParent,
    NavigateNextSibling,
    NavigatePrevious,
    NavigateFirstChild
};
struct Condition {
    int type; // 0: always true
};
struct CacheRequest {
    Condition* view;
    int scope; // 1: the element alone
    int* properties;
    int propertyCount;
    int* patterns;
    int patternCount;
    int mode; // 1: full elements, so that they can be asked further
};
using NodeFromHandleCall = HRESULT(WINAPI*)(HWND, Node*);
using ProviderFromIAccessibleCall = HRESULT(WINAPI*)(IAccessible*, long, DWORD, IUnknown**);
using NodeFromProviderCall = HRESULT(WINAPI*)(IUnknown*, Node*);
using GetPropertyValueCall = HRESULT(WINAPI*)(Node, int, VARIANT*);
using NavigateCall = HRESULT(WINAPI*)(Node, int, Condition*, CacheRequest*, SAFEARRAY**, BSTR*);
using NodeFromVariantCall = HRESULT(WINAPI*)(VARIANT*, Node*);
using NodeReleaseCall = BOOL(WINAPI*)(Node);

// {FF48DBA4-60EF-4201-AA87-54103EEF594E}
constexpr CLSID ClsidCUIAutomation = {
    0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
// {30CBE57D-D9D0-452A-AB13-7AC5AC4825EE}
constexpr IID IidIUIAutomation = {
    0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
// {618736E0-3C3D-11CF-810C-00AA00389B71}
constexpr IID IidIAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

constexpr wchar_t MainWindowClass[] = L"PravelonQuadro";
constexpr wchar_t MessageBoxClass[] = L"#32770";
constexpr DWORD PollInterval = 20;

struct Core {
    NodeFromHandleCall nodeFromHandle = nullptr;
    ProviderFromIAccessibleCall providerFromIAccessible = nullptr;
    NodeFromProviderCall nodeFromProvider = nullptr;
    GetPropertyValueCall getPropertyValue = nullptr;
    NavigateCall navigate = nullptr;
    NodeFromVariantCall nodeFromVariant = nullptr;
    NodeReleaseCall nodeRelease = nullptr;

    bool load() {
        const HMODULE library =
            LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (library == nullptr) {
            return false;
        }
        find(library, "UiaNodeFromHandle", nodeFromHandle);
        find(library, "UiaProviderFromIAccessible", providerFromIAccessible);
        find(library, "UiaNodeFromProvider", nodeFromProvider);
        find(library, "UiaGetPropertyValue", getPropertyValue);
        find(library, "UiaNavigate", navigate);
        find(library, "UiaHUiaNodeFromVariant", nodeFromVariant);
        find(library, "UiaNodeRelease", nodeRelease);
        return nodeFromHandle && providerFromIAccessible && nodeFromProvider && getPropertyValue &&
               navigate && nodeFromVariant && nodeRelease;
    }

  private:
    template <typename Call> static void find(HMODULE library, const char* name, Call& call) {
        call = reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    }
};

Core core;

void told(const char* call, HRESULT result) {
    std::printf("core %s 0x%08lx\n", call, client::hex(result));
    std::fflush(stdout);
}

// A property as printed: `-` where UI Automation gives none (an error, or its reserved value
// for a property that is not supported).
std::string property(Node node, int id) {
    VARIANT value;
    VariantInit(&value);
    const HRESULT result = core.getPropertyValue(node, id, &value);
    std::string shown = "-";
    if (FAILED(result)) {
        // left as `-`
    } else if (value.vt == VT_BSTR) {
        shown = client::quoted(value.bstrVal);
    } else if (value.vt == VT_I4) {
        shown = std::to_string(value.lVal);
    } else if (value.vt == VT_BOOL) {
        shown = value.boolVal ? "1" : "0";
    }
    VariantClear(&value);
    return shown;
}

void print(const char* when, int child, Node node) {
    std::printf("element %s %d %s %s %s %s\n", when, child,
                property(node, UIA_ControlTypePropertyId).c_str(),
                property(node, UIA_IsEnabledPropertyId).c_str(),
                property(node, UIA_IsKeyboardFocusablePropertyId).c_str(),
                property(node, UIA_NamePropertyId).c_str());
    std::fflush(stdout);
}

// The element next to `node` that way, or null.
Node navigate(Node node, NavigateDirection direction) {
    Condition always{0};
    CacheRequest request{&always, 1, nullptr, 0, nullptr, 0, 1};
    SAFEARRAY* found = nullptr;
    BSTR structure = nullptr;
    const HRESULT result = core.navigate(node, direction, &always, &request, &found, &structure);
    SysFreeString(structure);
    if (FAILED(result) || found == nullptr) {
        if (FAILED(result)) {
            told("UiaNavigate", result);
        }
        return nullptr;
    }
    LONG first[2] = {0, 0};
    VARIANT element;
    VariantInit(&element);
    Node next = nullptr;
    if (SUCCEEDED(SafeArrayGetElement(found, first, &element))) {
        core.nodeFromVariant(&element, &next);
    }
    SafeArrayDestroy(found);
    return next;
}

// The window's element: through IUIAutomation or UiaNodeFromHandle where they answer, else
// through the MSAA proxy made from its IAccessible.
Node windowElement(HWND window) {
    IUnknown* automation = nullptr;
    told("CoCreateInstance(CUIAutomation)",
         CoCreateInstance(ClsidCUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IidIUIAutomation,
                          reinterpret_cast<void**>(&automation)));
    if (automation != nullptr) {
        automation->Release();
    }
    Node node = nullptr;
    HRESULT result = core.nodeFromHandle(window, &node);
    told("UiaNodeFromHandle", result);
    if (SUCCEEDED(result) && node != nullptr) {
        return node;
    }
    IAccessible* accessible = nullptr;
    result = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IidIAccessible,
                                        reinterpret_cast<void**>(&accessible));
    if (FAILED(result)) {
        told("AccessibleObjectFromWindow", result);
        return nullptr;
    }
    IUnknown* provider = nullptr;
    result = core.providerFromIAccessible(accessible, CHILDID_SELF, 0, &provider);
    accessible->Release();
    told("UiaProviderFromIAccessible", result);
    if (FAILED(result)) {
        return nullptr;
    }
    result = core.nodeFromProvider(provider, &node);
    provider->Release();
    told("UiaNodeFromProvider", result);
    return SUCCEEDED(result) ? node : nullptr;
}

void readAll(const char* when, Node window) {
    print(when, 0, window);
    int child = 1;
    for (Node node = navigate(window, NavigateFirstChild); node != nullptr; ++child) {
        print(when, child, node);
        const Node next = navigate(node, NavigateNextSibling);
        core.nodeRelease(node);
        node = next;
    }
}

int readBehindTheBoxAndAfter(const wchar_t* program) {
    PROCESS_INFORMATION started{};
    if (!client::start(program, started)) {
        std::fprintf(stderr, "the program did not start: %lu\n", GetLastError());
        return 3;
    }
    const DWORD id = started.dwProcessId;
    HWND box = nullptr;
    HWND window = nullptr;
    const bool up = client::pumpUntil(
        started.hProcess,
        [&] {
            box = client::windowOf(id, MessageBoxClass);
            window = client::windowOf(id, MainWindowClass);
            return box != nullptr && window != nullptr;
        },
        PollInterval);
    if (!up) {
        std::fprintf(stderr, "the program ended before its box and its window showed\n");
        return 4;
    }
    const Node element = windowElement(window);
    if (element == nullptr) {
        std::fprintf(stderr, "UI Automation gave no element for the window\n");
        TerminateProcess(started.hProcess, 99);
        return 5;
    }
    readAll("behind", element);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    if (client::pumpUntil(
            started.hProcess, [&] { return IsWindowEnabled(window) != 0; }, PollInterval)) {
        readAll("after", element);
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    core.nodeRelease(element);
    client::pumpUntil(started.hProcess, [] { return false; });
    DWORD status = 0;
    GetExitCodeProcess(started.hProcess, &status);
    std::printf("exit %lu\n", status);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: automation_client PROGRAM\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (!core.load()) {
        std::fprintf(stderr, "uiautomationcore.dll or one of its entry points is missing\n");
        return 3;
    }
    return readBehindTheBoxAndAfter(argv[1]);
}
