// Decoders for the two picture formats the program embeds: icon files whose images are 1-, 4-
// or 8-bit paletted or 24-bit device-independent bitmaps with a 1-bit mask, and uncompressed
// 24-bit bitmap files. Every read is checked against the end of the input: a picture that does
// not hold together raises the run-time's "invalid picture" error.
#include "platform/drawing/image.h"

#include "platform/runtime/runtime_error.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace platform {

namespace {

// Larger pictures are refused before any size arithmetic is done with them.
constexpr std::int64_t LargestSide = 32768;

[[noreturn]] void invalidPicture() {
    throw RuntimeError(error_number::InvalidPicture);
}

// Little-endian fields of a byte run; a field that does not lie wholly inside it is an error.
class Bytes {
  public:
    explicit Bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    void require(std::uint64_t at, std::uint64_t count) const {
        if (at > bytes_.size() || count > bytes_.size() - at) {
            invalidPicture();
        }
    }
    std::uint8_t u8(std::uint64_t at) const {
        require(at, 1);
        return bytes_[static_cast<std::size_t>(at)];
    }
    std::uint16_t u16(std::uint64_t at) const {
        require(at, 2);
        return static_cast<std::uint16_t>(u8(at) | u8(at + 1) << 8);
    }
    std::uint32_t u32(std::uint64_t at) const {
        require(at, 4);
        return static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
    }
    std::int32_t i32(std::uint64_t at) const { return static_cast<std::int32_t>(u32(at)); }
    std::span<const std::uint8_t> slice(std::uint64_t at, std::uint64_t count) const {
        require(at, count);
        return bytes_.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

constexpr std::uint64_t rowStride(std::uint64_t width, std::uint64_t bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

constexpr std::uint32_t opaque(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

// BITMAPINFOHEADER, the part both formats share.
struct DibHeader {
    std::uint32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t coloursUsed = 0;
};

DibHeader readDibHeader(const Bytes& in, std::uint64_t at) {
    DibHeader header;
    header.size = in.u32(at);
    if (header.size < 40) {
        invalidPicture();
    }
    in.require(at, header.size);
    header.width = in.i32(at + 4);
    header.height = in.i32(at + 8);
    const std::uint16_t planes = in.u16(at + 12);
    header.bitsPerPixel = in.u16(at + 14);
    const std::uint32_t compression = in.u32(at + 16);
    header.coloursUsed = in.u32(at + 32);
    if (planes != 1 || compression != 0) {
        invalidPicture();
    }
    return header;
}

// One image of an icon file: the header, the colour table, the colour rows and the mask rows,
// both sets of rows bottom-up.
Image decodeIconImage(const Bytes& in, int width, int height) {
    const DibHeader header = readDibHeader(in, 0);
    if (header.width != width || header.height != 2 * height) {
        invalidPicture();
    }
    const std::uint32_t bits = header.bitsPerPixel;
    std::uint64_t paletteSize = 0;
    if (bits == 1 || bits == 4 || bits == 8) {
        paletteSize = header.coloursUsed != 0 ? header.coloursUsed : 1u << bits;
        if (paletteSize > (1u << bits)) {
            invalidPicture();
        }
    } else if (bits == 24) {
        // A 24-bit image may carry an optional colour table; it is not used.
        if (header.coloursUsed > 256) {
            invalidPicture();
        }
        paletteSize = header.coloursUsed;
    } else {
        invalidPicture();
    }
    const std::uint64_t paletteAt = header.size;
    const std::uint64_t colourAt = paletteAt + 4 * paletteSize;
    const std::uint64_t colourStride = rowStride(static_cast<std::uint64_t>(width), bits);
    const std::uint64_t maskAt = colourAt + colourStride * static_cast<std::uint64_t>(height);
    const std::uint64_t maskStride = rowStride(static_cast<std::uint64_t>(width), 1);
    in.require(maskAt, maskStride * static_cast<std::uint64_t>(height));

    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto storedRow = static_cast<std::uint64_t>(height - 1 - y);
        const std::uint64_t colourRow = colourAt + storedRow * colourStride;
        const std::uint64_t maskRow = maskAt + storedRow * maskStride;
        for (int x = 0; x < width; ++x) {
            const auto column = static_cast<std::uint64_t>(x);
            std::uint32_t pixel = 0;
            if (bits == 24) {
                const std::uint64_t at = colourRow + 3 * column;
                pixel = opaque(in.u8(at + 2), in.u8(at + 1), in.u8(at));
            } else {
                const std::uint64_t bitOffset = column * bits;
                const unsigned shift = 8 - bits - static_cast<unsigned>(bitOffset % 8);
                const unsigned index =
                    in.u8(colourRow + bitOffset / 8) >> shift & ((1u << bits) - 1);
                if (index >= paletteSize) {
                    invalidPicture();
                }
                const std::uint64_t entry = paletteAt + 4 * index;
                pixel = opaque(in.u8(entry + 2), in.u8(entry + 1), in.u8(entry));
            }
            const bool transparent = (in.u8(maskRow + column / 8) & (0x80u >> (column % 8))) != 0;
            image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)] = transparent ? 0u : pixel;
        }
    }
    return image;
}

} // namespace

Image decodeIcon(std::span<const std::uint8_t> iconFile, int width, int height) {
    if (width <= 0 || height <= 0 || width > 256 || height > 256) {
        invalidPicture();
    }
    const Bytes in(iconFile);
    if (in.u16(0) != 0 || in.u16(2) != 1) {
        invalidPicture();
    }
    const std::uint16_t count = in.u16(4);
    in.require(6, 16u * count);
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint64_t entry = 6 + 16u * i;
        // A size of 0 in the directory stands for 256.
        const int entryWidth = in.u8(entry) == 0 ? 256 : in.u8(entry);
        const int entryHeight = in.u8(entry + 1) == 0 ? 256 : in.u8(entry + 1);
        if (entryWidth == width && entryHeight == height) {
            const std::uint32_t size = in.u32(entry + 8);
            const std::uint32_t offset = in.u32(entry + 12);
            return decodeIconImage(Bytes(in.slice(offset, size)), width, height);
        }
    }
    invalidPicture();
}

std::vector<PixelSize> iconSizes(std::span<const std::uint8_t> iconFile) {
    const Bytes in(iconFile);
    if (in.u16(0) != 0 || in.u16(2) != 1) {
        invalidPicture();
    }
    const std::uint16_t count = in.u16(4);
    in.require(6, 16u * count);
    std::vector<PixelSize> sizes;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint64_t entry = 6 + 16u * i;
        sizes.push_back({in.u8(entry) == 0 ? 256 : in.u8(entry),
                         in.u8(entry + 1) == 0 ? 256 : in.u8(entry + 1)});
    }
    return sizes;
}

namespace {

constexpr std::uint8_t PngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool isPng(std::span<const std::uint8_t> file) {
    return file.size() >= sizeof PngSignature &&
           std::equal(std::begin(PngSignature), std::end(PngSignature), file.begin());
}

} // namespace

PixelSize pictureFileSize(std::span<const std::uint8_t> file) {
    const Bytes in(file);
    if (isPng(file)) {
        // The header chunk comes first: its width and height, big-endian.
        auto bigEndian = [&in](std::uint64_t at) {
            return std::int64_t{in.u8(at)} << 24 | in.u8(at + 1) << 16 | in.u8(at + 2) << 8 |
                   in.u8(at + 3);
        };
        if (in.u8(12) != 'I' || in.u8(13) != 'H' || in.u8(14) != 'D' || in.u8(15) != 'R') {
            invalidPicture();
        }
        const std::int64_t width = bigEndian(16);
        const std::int64_t height = bigEndian(20);
        if (width <= 0 || height <= 0 || width > LargestSide || height > LargestSide) {
            invalidPicture();
        }
        return {static_cast<int>(width), static_cast<int>(height)};
    }
    if (in.u8(0) != 'B' || in.u8(1) != 'M') {
        invalidPicture();
    }
    const DibHeader header = readDibHeader(in, 14);
    const std::int64_t height = header.height < 0 ? -std::int64_t{header.height} : header.height;
    if (header.width <= 0 || height == 0 || header.width > LargestSide || height > LargestSide) {
        invalidPicture();
    }
    return {header.width, static_cast<int>(height)};
}

Image decodePictureFile(std::span<const std::uint8_t> file) {
    return isPng(file) ? decodePng(file) : decodeBitmap(file);
}

Image decodeBitmap(std::span<const std::uint8_t> bitmapFile) {
    const Bytes in(bitmapFile);
    if (in.u8(0) != 'B' || in.u8(1) != 'M') {
        invalidPicture();
    }
    const std::uint32_t pixelsAt = in.u32(10);
    const DibHeader header = readDibHeader(in, 14);
    const std::int64_t width = header.width;
    const std::int64_t storedHeight = header.height;
    // A negative height means the rows are stored top-down.
    const std::int64_t height = storedHeight < 0 ? -storedHeight : storedHeight;
    if (header.bitsPerPixel != 24 || width <= 0 || height == 0 || width > LargestSide ||
        height > LargestSide || pixelsAt < 14 + static_cast<std::uint64_t>(header.size)) {
        invalidPicture();
    }
    const std::uint64_t stride = rowStride(static_cast<std::uint64_t>(width), 24);
    in.require(pixelsAt, stride * static_cast<std::uint64_t>(height));

    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<std::size_t>(width * height));
    for (std::int64_t y = 0; y < height; ++y) {
        const std::int64_t storedRow = storedHeight < 0 ? y : height - 1 - y;
        const std::uint64_t row = pixelsAt + static_cast<std::uint64_t>(storedRow) * stride;
        for (std::int64_t x = 0; x < width; ++x) {
            const std::uint64_t at = row + 3 * static_cast<std::uint64_t>(x);
            image.pixels[static_cast<std::size_t>(y * width + x)] =
                opaque(in.u8(at + 2), in.u8(at + 1), in.u8(at));
        }
    }
    return image;
}

} // namespace platform
