// Pictures decoded from the embedded icon and bitmap files.
#pragma once

#include "platform/drawing/form.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Top-down rows of 0xAARRGGBB; alpha is 0 where an icon's mask makes the pixel transparent and
// 255 everywhere else.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The bytes of an embedded file exactly as stored.
std::span<const std::uint8_t> embeddedFile(ImageId id);

// The image of an icon file whose size is width x height; throws RuntimeError 481 (invalid
// picture) when the file holds no such image or is malformed.
Image decodeIcon(std::span<const std::uint8_t> iconFile, int width, int height);
// An uncompressed 24-bit Windows bitmap file.
Image decodeBitmap(std::span<const std::uint8_t> bitmapFile);

} // namespace platform
