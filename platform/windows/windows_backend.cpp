// The Win32 back end: each operation of the contract handed to the main window or to the
// system's services; the event loop and the end of the process.
#include "platform/windows/windows_backend.h"

#include "platform/runtime/runtime.h"
#include "platform/windows/pointer.h"
#include "platform/windows/system_calls.h"

namespace platform::windows {

WindowsBackend::WindowsBackend(HINSTANCE instance) : instance_(instance) {
    installBackend(this);
}

WindowsBackend::~WindowsBackend() {
    installBackend(nullptr);
}

void WindowsBackend::beep() {
    MessageBeep(MB_OK);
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

} // namespace platform::windows
