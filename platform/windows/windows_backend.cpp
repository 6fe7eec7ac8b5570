#include "platform/windows/windows_backend.h"

#include "platform/runtime/runtime.h"
#include "platform/windows/pointer.h"
#include "platform/windows/system_calls.h"
#include "platform/windows/wide_text.h"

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

WindowsBackend::WindowsBackend(HINSTANCE instance) : instance_(instance) {
    installBackend(this);
}

WindowsBackend::~WindowsBackend() {
    installBackend(nullptr);
}

void WindowsBackend::beep() {
    MessageBeep(MB_OK);
}

HWND WindowsBackend::owner() const {
    return anyWindowOpen() ? window_->handle() : nullptr;
}

void WindowsBackend::messageBox(const Text& text, std::int32_t style, const Text& title) {
    const std::wstring shown = toWide(withLineFeeds(text));
    const std::wstring caption = toWide(title);
    // A box the system cannot show is a failure of the caller's step, not a silent success.
    if (MessageBoxW(owner(), shown.c_str(), caption.c_str(), static_cast<UINT>(style)) == 0) {
        raiseError(error_number::OutOfMemory);
    }
}

void WindowsBackend::setPointer(std::int16_t code) {
    setPointerCode(code);
}

Text WindowsBackend::executableFolder() {
    return windows::executableFolder();
}
Date WindowsBackend::today() {
    return windows::today();
}
Text WindowsBackend::dateToText(Date date) {
    return windows::dateToText(date);
}
Date WindowsBackend::dateFromText(const Text& text) {
    return windows::dateFromText(text);
}

std::uint32_t WindowsBackend::windowsDirectoryA(char* buffer, std::uint32_t size) {
    return windows::windowsDirectoryA(buffer, size);
}

std::string WindowsBackend::toAnsi(const Text& text) {
    return windows::toAnsi(text);
}
Text WindowsBackend::fromAnsi(const std::string& bytes) {
    return windows::fromAnsi(bytes);
}

void WindowsBackend::loadForm(const FormDescription& form) {
    window_ = std::make_unique<MainWindow>(instance_, form);
}

void WindowsBackend::showForm() {
    window_->show();
}
void WindowsBackend::repaintForm() {
    window_->repaint();
}

void WindowsBackend::setCaption(TextView control, const Text& caption) {
    window_->setCaption(control, caption);
}

void WindowsBackend::runEventLoop() {
    MSG message{};
    while (anyWindowOpen()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            return; // WM_QUIT: the window is gone
        }
        if (got == -1) {
            // The queue cannot be read: the program cannot go on, and the user did not end it.
            endProgram(ExitStatus::EndedByError);
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void WindowsBackend::terminate(ExitStatus status) {
    if (window_ != nullptr) {
        window_->destroy();
    }
    // The run-time closed its files before coming here.
    ExitProcess(static_cast<UINT>(status));
}

void WindowsBackend::reportUnhandledError(const ErrorInfo& error) {
    messageBox(unhandledErrorText(error), UnhandledErrorStyle, Text(UnhandledErrorTitle));
}

} // namespace platform::windows
