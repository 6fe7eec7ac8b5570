// Which embedded bytes belong to which picture. The bytes themselves are generated at build time
// from the files in resources/ (cmake/EmbedResources.cmake).
#include "platform/drawing/image.h"

namespace pravelon_embedded {
std::span<const std::uint8_t> window_icon();
std::span<const std::uint8_t> button_icon();
std::span<const std::uint8_t> logo();
std::span<const std::uint8_t> exclamation();
std::span<const std::uint8_t> stop();
} // namespace pravelon_embedded

namespace platform {

std::span<const std::uint8_t> embeddedFile(ImageId id) {
    switch (id) {
    case ImageId::WindowIcon:
        return pravelon_embedded::window_icon();
    case ImageId::ButtonIcon:
        return pravelon_embedded::button_icon();
    case ImageId::Logo:
        return pravelon_embedded::logo();
    case ImageId::Exclamation:
        return pravelon_embedded::exclamation();
    case ImageId::Stop:
        return pravelon_embedded::stop();
    case ImageId::NoImage:
        break;
    }
    return {};
}

} // namespace platform
