// Which embedded bytes belong to which picture. The bytes themselves are generated at build time
// from the files in resources/ (cmake/EmbedResources.cmake).
#include "platform/drawing/image.h"

namespace pravelon_embedded {
std::span<const std::uint8_t> window_icon();
std::span<const std::uint8_t> button_icon();
std::span<const std::uint8_t> logo();
std::span<const std::uint8_t> exclamation();
std::span<const std::uint8_t> stop();
std::span<const std::uint8_t> logo_2x();
std::span<const std::uint8_t> logo_3x();
std::span<const std::uint8_t> button_icon_2x();
std::span<const std::uint8_t> button_icon_3x();
std::span<const std::uint8_t> exclamation_2x();
std::span<const std::uint8_t> exclamation_3x();
std::span<const std::uint8_t> stop_2x();
std::span<const std::uint8_t> stop_3x();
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

std::vector<std::span<const std::uint8_t>> embeddedSharperFiles(ImageId id) {
    using namespace pravelon_embedded;
    switch (id) {
    case ImageId::ButtonIcon:
        return {button_icon_2x(), button_icon_3x()};
    case ImageId::Logo:
        return {logo_2x(), logo_3x()};
    case ImageId::Exclamation:
        return {exclamation_2x(), exclamation_3x()};
    case ImageId::Stop:
        return {stop_2x(), stop_3x()};
    case ImageId::WindowIcon: // the system scales the window's icon from its two sizes
    case ImageId::NoImage:
        break;
    }
    return {};
}

} // namespace platform
