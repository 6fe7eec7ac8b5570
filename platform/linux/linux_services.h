// What both Linux back ends (X11 and Wayland) give the run-time alike, with no display: the
// executable's folder, today, the locale's short dates, no Windows directory, and the message
// box written to standard error where none can be shown.
#pragma once

#include "platform/runtime/backend.h"
#include "platform/runtime/regional_dates.h"

#include <optional>

namespace platform::linux_backend {

class LinuxServices : public Backend {
  public:
    Text executableFolder() override;
    Date today() override;
    Text dateToText(Date date) override;
    Date dateFromText(const Text& text) override;
    // There is no Windows directory on Linux: always 0.
    std::uint32_t windowsDirectoryA(char* buffer, std::uint32_t size) override;

  protected:
    // The box where none can be drawn: its title and text on standard error, each carriage
    // return a line feed.
    static void writeBoxToStandardError(const Text& text, const Text& title);

  private:
    const ShortDateForm& dateForm();

    std::optional<ShortDateForm> dateForm_;
};

} // namespace platform::linux_backend
