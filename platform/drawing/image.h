// Pictures decoded from the embedded icon, bitmap and PNG files, and scaled to the size a DPI
// asks for.
#pragma once

#include "platform/form.h"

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

// The bytes of an embedded file exactly as stored: the picture as it is drawn at 96 DPI.
std::span<const std::uint8_t> embeddedFile(ImageId id);
// The same picture drawn at higher resolutions (twice and three times the size), PNG files, the
// smallest first; none for a picture that has no such files.
std::vector<std::span<const std::uint8_t>> embeddedSharperFiles(ImageId id);

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The image of an icon file whose size is width x height; throws RuntimeError 481 (invalid
// picture) when the file holds no such image or is malformed.
Image decodeIcon(std::span<const std::uint8_t> iconFile, int width, int height);
// An uncompressed 24-bit Windows bitmap file.
Image decodeBitmap(std::span<const std::uint8_t> bitmapFile);
// A PNG file, any colour type and depth, as 8-bit straight alpha.
Image decodePng(std::span<const std::uint8_t> pngFile);

// The sizes of an icon file's images, in its directory's order.
std::vector<PixelSize> iconSizes(std::span<const std::uint8_t> iconFile);
// A bitmap or PNG file's picture: its size from its header, and the picture itself. Both throw
// RuntimeError 481 for a file that is neither or does not hold together.
PixelSize pictureFileSize(std::span<const std::uint8_t> file);
Image decodePictureFile(std::span<const std::uint8_t> file);

// The picture resampled to width x height: each pixel of a smaller picture is the average of
// the part of the source it covers (an area filter), a larger one is interpolated linearly
// between the source pixels around it. Colours are weighted by their alpha, so that transparent
// pixels lend nothing of their colour to their neighbours.
Image resampled(const Image& source, int width, int height);

} // namespace platform
