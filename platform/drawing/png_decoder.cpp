// PNG files through stb_image (Debian's libstb-dev, compiled into the program for both
// systems), built for PNG alone and for decoding from memory.
#include "platform/drawing/image.h"

#include "platform/runtime/runtime_error.h"

#include <climits>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace platform {

Image decodePng(std::span<const std::uint8_t> pngFile) {
    if (pngFile.empty() || pngFile.size() > static_cast<std::size_t>(INT_MAX)) {
        throw RuntimeError(error_number::InvalidPicture);
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(pngFile.data(), static_cast<int>(pngFile.size()), &width,
                                          &height, &channels, 4);
    if (rgba == nullptr || width <= 0 || height <= 0) {
        stbi_image_free(rgba);
        throw RuntimeError(error_number::InvalidPicture);
    }
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const stbi_uc* pixel = rgba + 4 * i;
        image.pixels[i] = pixel[3] == 0 ? 0u
                                        : static_cast<std::uint32_t>(pixel[3]) << 24 |
                                              static_cast<std::uint32_t>(pixel[0]) << 16 |
                                              static_cast<std::uint32_t>(pixel[1]) << 8 | pixel[2];
    }
    stbi_image_free(rgba);
    return image;
}

} // namespace platform
