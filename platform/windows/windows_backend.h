// The run-time's back end on Win32: user32, gdi32, kernel32 and oleaut32, no toolkit (what it
// does and lacks: platform/runtime/backend.h).
#pragma once

#include "platform/runtime/backend.h"
#include "platform/windows/main_window.h"

#include <windows.h>

#include <memory>

namespace platform::windows {

class WindowsBackend final : public Backend {
  public:
    explicit WindowsBackend(HINSTANCE instance);
    ~WindowsBackend() override;

    void beep() override;
    void messageBox(const Text& text, std::int32_t style, const Text& title) override;
    void setPointer(std::int16_t code) override;
    Text executableFolder() override;
    Date today() override;
    Text dateToText(Date date) override;
    Date dateFromText(const Text& text) override;
    std::uint32_t windowsDirectoryA(char* buffer, std::uint32_t size) override;
    std::string toAnsi(const Text& text) override;
    Text fromAnsi(const std::string& bytes) override;

    void loadForm(const FormDescription& form) override;
    bool formLoaded() const override { return window_ != nullptr; }
    void showForm() override;
    void repaintForm() override;
    void setCaption(TextView control, const Text& caption) override;
    bool anyWindowOpen() const override { return window_ != nullptr && window_->open(); }
    void runEventLoop() override;

    [[noreturn]] void terminate(ExitStatus status) override;
    void reportUnhandledError(const ErrorInfo& error) override;

  private:
    HWND owner() const;

    HINSTANCE instance_;
    std::unique_ptr<MainWindow> window_;
};

// The text of a message box as Windows shows it: every carriage return alone becomes CR LF.
Text withLineFeeds(TextView text);

} // namespace platform::windows
