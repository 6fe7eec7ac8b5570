#include "platform/linux/linux_system.h"

#include "platform/drawing/dpi_range.h"
#include "platform/runtime/runtime_error.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <ctime>
#include <string>

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

namespace platform::linux_system {

namespace {
constexpr std::string_view CLocaleDateFormat = "%m/%d/%y"; // D_FMT of the C locale

std::optional<int> dpiFrom(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) {
        return std::nullopt;
    }
    if (!(std::fabs(value) < 1e9) || !isDpiInRange(std::llround(value))) {
        return std::nullopt;
    }
    return static_cast<int>(std::lround(value));
}
} // namespace

Text executableFolder() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            raiseError(error_number::PathNotFound);
        }
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        raiseError(error_number::PathNotFound);
    }
    return fromUtf8(slash == 0 ? std::string_view("/") : std::string_view(path).substr(0, slash));
}

Date today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return makeDate({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday});
}

ShortDateForm localeDateForm() {
    // The user's time locale (from LC_ALL, LC_TIME or LANG), read without making it the
    // process's; the C locale's form where it cannot be had.
    const locale_t user = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) {
        return shortDateFormFromStrftime(CLocaleDateFormat);
    }
    const ShortDateForm form = shortDateFormFromStrftime(::nl_langinfo_l(D_FMT, user));
    ::freelocale(user);
    return form;
}

int chooseDpi(std::optional<std::string_view> override, std::optional<std::string_view> xftDpi,
              int screenWidthPixels, int screenWidthMillimetres) {
    if (override) {
        if (const auto dpi = dpiFrom(*override)) {
            return *dpi;
        }
    }
    if (xftDpi) {
        if (const auto dpi = dpiFrom(*xftDpi)) {
            return *dpi;
        }
    }
    if (screenWidthPixels > 0 && screenWidthMillimetres > 0) {
        const long long dpi =
            std::llround(screenWidthPixels * 25.4 / static_cast<double>(screenWidthMillimetres));
        if (isDpiInRange(dpi)) {
            return static_cast<int>(dpi);
        }
    }
    return 96;
}

} // namespace platform::linux_system
