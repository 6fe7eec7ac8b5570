// The Linux back end: Xlib and Xft, no toolkit. One main window drawn by the form renderer into
// an off-screen pixmap, a message box of its own drawn the same way, and the event loop.
//
// Contract: connect() before installing it; without a display the program reports it on
// standard error (noDisplayMessage) and ends before loading any window, and a message box is
// written to standard error instead.
#pragma once

#include "platform/runtime/backend.h"
#include "platform/runtime/regional_dates.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::linux_backend {

class X11Backend : public Backend {
  public:
    X11Backend();
    ~X11Backend() override;
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    // Opens the display named by DISPLAY; false when there is none.
    bool connect();
    // One line that says why there is no display.
    std::string noDisplayMessage() const;

    void beep() override;
    void messageBox(const Text& text, std::int32_t style, const Text& title) override;
    void setPointer(std::int16_t code) override;
    Text executableFolder() override;
    Date today() override;
    Text dateToText(Date date) override;
    Date dateFromText(const Text& text) override;
    std::uint32_t windowsDirectoryA(char* buffer, std::uint32_t size) override;

    void loadForm(const FormDescription& form) override;
    bool formLoaded() const override;
    void showForm() override;
    void repaintForm() override;
    void setCaption(TextView control, const Text& caption) override;
    bool anyWindowOpen() const override;
    void runEventLoop() override;

    [[noreturn]] void terminate(ExitStatus status) override;
    void reportUnhandledError(const ErrorInfo& error) override;

    struct Impl;

  private:
    const ShortDateForm& dateForm();

    std::unique_ptr<Impl> impl_;
    std::optional<ShortDateForm> dateForm_;
};

} // namespace platform::linux_backend
