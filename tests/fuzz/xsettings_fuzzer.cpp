// libFuzzer's entry for the XSETTINGS reader: any bytes another program puts in the settings
// property are parsed without reading outside them, and what the program takes from them is
// in range.
#include "platform/x11/xsettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::linux_backend;
    const auto settings = parseXSettings(std::span(data, size));
    if (settings) {
        const DesktopLook look = desktopLook(*settings);
        if (look.dpi && (*look.dpi < 48 || *look.dpi > 480)) {
            std::abort();
        }
    }
    return 0;
}
