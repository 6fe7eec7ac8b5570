// The message box: the system's own, owned by the main window while one is open, so that the
// system's modal loop holds the window's input until the box is closed.
#include "platform/runtime/runtime.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_backend.h"

namespace platform::windows {

Text withLineFeeds(TextView text) {
    Text shown;
    shown.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        shown.push_back(text[i]);
        if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) {
            shown.push_back(u'\n');
        }
    }
    return shown;
}

HWND WindowsBackend::owner() const {
    return anyWindowOpen() ? window_->handle() : nullptr;
}

void WindowsBackend::messageBox(const Text& text, std::int32_t style, const Text& title) {
    const std::wstring shown = toWide(withLineFeeds(text));
    const std::wstring caption = toWide(title);
    const HWND ownedBy = owner();
    if (MessageBoxW(ownedBy, shown.c_str(), caption.c_str(), static_cast<UINT>(style)) != 0) {
        return;
    }
    if (ownedBy != nullptr && !anyWindowOpen()) {
        // The window was closed while the box was up (the task manager's close request does
        // that), and the box went with it: the box is closed, and the program goes on without
        // a window. The window's end asked the event loop to stop; no loop is told that now, so
        // that a later box shows.
        MSG quit{};
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        return;
    }
    // A box the system cannot show is a failure of the caller's step, not a silent success.
    raiseError(error_number::OutOfMemory);
}

void WindowsBackend::reportUnhandledError(const ErrorInfo& error) {
    messageBox(unhandledErrorText(error), UnhandledErrorStyle, Text(UnhandledErrorTitle));
}

} // namespace platform::windows
