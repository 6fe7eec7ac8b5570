// PNG files through stb_image from Debian's libstb-dev: on Linux Debian's shared libstb0, which
// reads every format stb knows; in Pravelon.exe compiled in here, built for PNG alone and for
// decoding from memory. Either way only a PNG file is decoded.
#include "platform/drawing/image.h"

#include "platform/runtime/runtime_error.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#ifdef PRAVELON_STB_IMAGE_COMPILED_IN
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#endif
#include <stb/stb_image.h>

namespace platform {

namespace {

constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

} // namespace

Image decodePng(std::span<const std::uint8_t> pngFile) {
    if (pngFile.size() < PngSignature.size() ||
        pngFile.size() > static_cast<std::size_t>(INT_MAX) ||
        !std::equal(PngSignature.begin(), PngSignature.end(), pngFile.begin())) {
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
