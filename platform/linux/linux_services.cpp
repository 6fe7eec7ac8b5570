#include "platform/linux/linux_services.h"

#include "platform/linux/linux_system.h"

#include <cstdio>

namespace platform::linux_backend {

Text LinuxServices::executableFolder() {
    return linux_system::executableFolder();
}

Date LinuxServices::today() {
    return linux_system::today();
}

const ShortDateForm& LinuxServices::dateForm() {
    if (!dateForm_) {
        dateForm_ = linux_system::localeDateForm();
    }
    return *dateForm_;
}

Text LinuxServices::dateToText(Date date) {
    return formatGeneralDate(date, dateForm());
}

Date LinuxServices::dateFromText(const Text& text) {
    return parseDateValue(text, dateForm());
}

std::uint32_t LinuxServices::windowsDirectoryA(char* buffer, std::uint32_t size) {
    (void)buffer;
    (void)size;
    return 0;
}

void LinuxServices::writeBoxToStandardError(const Text& text, const Text& title) {
    Text flat;
    for (const char16_t unit : text) {
        flat += unit == u'\r' ? u'\n' : unit;
    }
    const std::string line = toUtf8(title) + ": " + toUtf8(flat) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace platform::linux_backend
