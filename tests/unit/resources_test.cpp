// The committed pictures, their embedding, the icon, bitmap and PNG decoders, and the
// resampling that makes a picture's other sizes.
#include "platform/drawing/image.h"
#include "platform/runtime/runtime_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::decodeBitmap;
using platform::decodeIcon;
using platform::embeddedFile;
using platform::Image;
using platform::ImageId;
using Bytes = std::vector<std::uint8_t>;

Bytes readResource(const std::string& name) {
    std::ifstream in(std::string(PRAVELON_RESOURCES_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot open " << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t u16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b.at(at) | b.at(at + 1) << 8);
}
std::uint32_t u32(const Bytes& b, std::size_t at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}
std::int32_t i32(const Bytes& b, std::size_t at) {
    return static_cast<std::int32_t>(u32(b, at));
}

void putU16(Bytes& b, std::size_t at, std::uint32_t value) {
    b.at(at) = static_cast<std::uint8_t>(value);
    b.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}
void putU32(Bytes& b, std::size_t at, std::uint32_t value) {
    putU16(b, at, value & 0xFFFF);
    putU16(b, at + 2, value >> 16);
}
void appendU16(Bytes& b, std::uint32_t value) {
    b.resize(b.size() + 2);
    putU16(b, b.size() - 2, value);
}
void appendU32(Bytes& b, std::uint32_t value) {
    b.resize(b.size() + 4);
    putU32(b, b.size() - 4, value);
}

std::uint32_t pixelAt(const Image& image, int x, int y) {
    return image.pixels.at(static_cast<std::size_t>(y * image.width + x));
}
std::uint32_t alphaAt(const Image& image, int x, int y) {
    return pixelAt(image, x, y) >> 24;
}

void expectInvalidPicture(const std::function<void()>& decode) {
    try {
        decode();
        ADD_FAILURE() << "the picture was accepted";
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.number(), 481);
        EXPECT_EQ(error.description(), platform::Text(u"Immagine non valida"));
    }
}

// --- The committed files ---------------------------------------------------------------------

struct IconEntry {
    int width;
    int height;
    int colourCount; // as the directory gives it: 16 for 4-bit images, 0 for 24-bit ones
    int bitsPerPixel;
    std::uint32_t bytes;
};

struct IconFileCase {
    const char* name;
    std::size_t fileSize;
    std::vector<IconEntry> entries;
};

void PrintTo(const IconFileCase& c, std::ostream* out) {
    *out << c.name;
}

class CommittedIcon : public testing::TestWithParam<IconFileCase> {};

TEST_P(CommittedIcon, HasTheDirectoryAndImagesOfItsFormat) {
    const IconFileCase& expected = GetParam();
    const Bytes file = readResource(expected.name);
    ASSERT_EQ(file.size(), expected.fileSize);
    EXPECT_EQ(u16(file, 0), 0u);
    EXPECT_EQ(u16(file, 2), 1u); // an icon, not a cursor
    ASSERT_EQ(u16(file, 4), expected.entries.size());

    std::uint32_t nextImage = static_cast<std::uint32_t>(6 + 16 * expected.entries.size());
    for (std::size_t i = 0; i < expected.entries.size(); ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        const IconEntry& want = expected.entries[i];
        const std::size_t entry = 6 + 16 * i;
        EXPECT_EQ(file.at(entry), want.width);
        EXPECT_EQ(file.at(entry + 1), want.height);
        EXPECT_EQ(file.at(entry + 2), want.colourCount);
        EXPECT_EQ(file.at(entry + 3), 0);
        EXPECT_EQ(u16(file, entry + 4), 1u);
        EXPECT_EQ(u16(file, entry + 6), static_cast<std::uint32_t>(want.bitsPerPixel));
        EXPECT_EQ(u32(file, entry + 8), want.bytes);
        const std::uint32_t offset = u32(file, entry + 12);
        EXPECT_EQ(offset, nextImage) << "images follow the directory and one another";
        nextImage = offset + want.bytes;

        EXPECT_EQ(u32(file, offset), 40u);
        EXPECT_EQ(i32(file, offset + 4), want.width);
        EXPECT_EQ(i32(file, offset + 8), 2 * want.height); // colour rows and mask rows
        EXPECT_EQ(u16(file, offset + 12), 1u);
        EXPECT_EQ(u16(file, offset + 14), static_cast<std::uint32_t>(want.bitsPerPixel));
        EXPECT_EQ(u32(file, offset + 16), 0u);
        const std::uint32_t palette = want.bitsPerPixel == 4 ? 16 * 4 : 0;
        const std::uint32_t colourStride = (want.width * want.bitsPerPixel + 31) / 32 * 4;
        const std::uint32_t maskStride = (want.width + 31) / 32 * 4;
        EXPECT_EQ(40 + palette + (colourStride + maskStride) * want.height, want.bytes);
    }
    EXPECT_EQ(nextImage, file.size()) << "nothing after the last image";
}

INSTANTIATE_TEST_SUITE_P(
    Resources, CommittedIcon,
    testing::Values(
        IconFileCase{"pravelon.ico", 10614, {{48, 48, 0, 24, 7336}, {32, 32, 0, 24, 3240}}},
        IconFileCase{"tasto_chiudi.ico", 1078, {{32, 32, 16, 4, 744}, {16, 16, 16, 4, 296}}},
        IconFileCase{"esclamazione.ico", 3262, {{32, 32, 0, 24, 3240}}},
        IconFileCase{"arresto.ico", 3262, {{32, 32, 0, 24, 3240}}}),
    [](const auto& info) {
        std::string name = info.param.name;
        return name.substr(0, name.find('.'));
    });

TEST(CommittedLogo, IsAnUncompressedBottomUp24BitBitmap) {
    const Bytes file = readResource("logo_kovg.bmp");
    ASSERT_EQ(file.size(), 64566u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(u32(file, 2), 64566u);
    EXPECT_EQ(u32(file, 6), 0u);
    EXPECT_EQ(u32(file, 10), 54u); // no colour table
    EXPECT_EQ(u32(file, 14), 40u);
    EXPECT_EQ(i32(file, 18), 224);
    EXPECT_EQ(i32(file, 22), 96); // positive: bottom-up
    EXPECT_EQ(u16(file, 26), 1u);
    EXPECT_EQ(u16(file, 28), 24u);
    EXPECT_EQ(u32(file, 30), 0u);
    EXPECT_EQ(u32(file, 34), 224u * 3 * 96);
    EXPECT_EQ(i32(file, 38), 2835);
    EXPECT_EQ(i32(file, 42), 2835);
    EXPECT_EQ(u32(file, 46), 0u);
}

TEST(EmbeddedFile, HoldsTheCommittedBytes) {
    const struct {
        ImageId id;
        const char* name;
    } cases[] = {{ImageId::WindowIcon, "pravelon.ico"},
                 {ImageId::ButtonIcon, "tasto_chiudi.ico"},
                 {ImageId::Logo, "logo_kovg.bmp"},
                 {ImageId::Exclamation, "esclamazione.ico"},
                 {ImageId::Stop, "arresto.ico"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto embedded = embeddedFile(c.id);
        EXPECT_EQ(Bytes(embedded.begin(), embedded.end()), readResource(c.name));
    }
    EXPECT_TRUE(embeddedFile(ImageId::NoImage).empty());
}

TEST(EmbeddedFile, TheSharperVersionsAreTheCommittedPngsAtTwiceAndThreeTimesTheSize) {
    const struct {
        ImageId id;
        const char* stem;
        int width; // at 96 DPI
        int height;
        bool alpha;
    } cases[] = {{ImageId::Logo, "logo_kovg", 224, 96, false},
                 {ImageId::ButtonIcon, "tasto_chiudi", 32, 32, true},
                 {ImageId::Exclamation, "esclamazione", 32, 32, true},
                 {ImageId::Stop, "arresto", 32, 32, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        const auto sharper = platform::embeddedSharperFiles(c.id);
        ASSERT_EQ(sharper.size(), 2u);
        for (const int scale : {2, 3}) {
            SCOPED_TRACE(scale);
            const auto& embedded = sharper[static_cast<std::size_t>(scale - 2)];
            EXPECT_EQ(Bytes(embedded.begin(), embedded.end()),
                      readResource(std::string(c.stem) + "_" + std::to_string(scale) + "x.png"));
            const platform::PixelSize size{c.width * scale, c.height * scale};
            EXPECT_EQ(platform::pictureFileSize(embedded), size);
            const Image image = platform::decodePng(embedded);
            ASSERT_EQ(image.width, size.width);
            ASSERT_EQ(image.height, size.height);
            // Icons are transparent in their corner and opaque in their middle; the logo is
            // opaque all over.
            EXPECT_EQ(alphaAt(image, 0, 0), c.alpha ? 0u : 255u);
            EXPECT_EQ(alphaAt(image, size.width / 2, size.height / 2), 255u);
        }
    }
    EXPECT_TRUE(platform::embeddedSharperFiles(ImageId::WindowIcon).empty());
}

TEST(DecodePng, RefusesMalformedFilesWithInvalidPicture) {
    const auto whole = platform::embeddedSharperFiles(ImageId::ButtonIcon).at(0);
    const Bytes png(whole.begin(), whole.end());
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"only the signature", Bytes(png.begin(), png.begin() + 8)},
        {"cut in its pixels", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
        {"its compressed pixels not a zlib stream",
         [&] {
             Bytes b = png;
             b.at(41) = 0xFF; // the first byte of the first data chunk
             return b;
         }()},
        // A picture in another format that stb_image reads (Debian's shared libstb does).
        {"a GIF of one white pixel",
         {'G', 'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0,   0,
          0,   0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 1,    0,    0x3B}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectInvalidPicture([&] { platform::decodePng(c.bytes); });
        expectInvalidPicture([&] { platform::decodePictureFile(c.bytes); });
    }
}

// --- Resampling -------------------------------------------------------------------------------

Image row(std::vector<std::uint32_t> pixels) {
    const int width = static_cast<int>(pixels.size());
    return Image{width, 1, std::move(pixels)};
}

constexpr std::uint32_t grey(std::uint32_t level, std::uint32_t alpha = 255) {
    return alpha << 24 | level << 16 | level << 8 | level;
}

TEST(Resampled, AveragesWhatEachPixelCoversAndInterpolatesWhenLarger) {
    const struct {
        const char* name;
        Image source;
        int width;
        int height;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {"halved: each pixel the mean of its two",
         row({grey(0), grey(0), grey(200), grey(200)}),
         2,
         1,
         {grey(0), grey(200)}},
        {"to two thirds: shares of one and a half pixels",
         row({grey(0), grey(90), grey(180)}),
         2,
         1,
         {grey(30), grey(150)}},
        {"a checker to one pixel: its grey, no pixel of it picked",
         Image{2, 2, {grey(0), grey(255), grey(255), grey(0)}},
         1,
         1,
         {grey(128)}},
        {"doubled: between the pixels, the edges held",
         row({grey(0), grey(200)}),
         4,
         1,
         {grey(0), grey(50), grey(150), grey(200)}},
        {"down one way and up the other",
         Image{2, 1, {grey(100), grey(200)}},
         1,
         2,
         {grey(150), grey(150)}},
        {"the same size: unchanged",
         row({grey(7), grey(9, 0) & 0u, grey(11, 128)}),
         3,
         1,
         {grey(7), 0u, grey(11, 128)}},
        // A transparent neighbour lends no colour: red half covered, not dark red.
        {"transparency weighs the colours", row({0xFFFF0000u, 0x00000000u}), 1, 1, {0x80FF0000u}},
        {"wholly transparent stays empty", row({0u, 0u, 0u, 0u}), 2, 1, {0u, 0u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = platform::resampled(c.source, c.width, c.height);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.pixels, c.expected);
    }
}

TEST(Resampled, TheLogoMadeSmallerFromItsSharperVersionKeepsItsColours) {
    // The 96-DPI logo and its version at three times the size brought down to it agree but for
    // the edges' anti-aliasing: a sharper source is the same drawing.
    const Image stored = decodeBitmap(embeddedFile(ImageId::Logo));
    const Image made = platform::resampled(
        platform::decodePng(platform::embeddedSharperFiles(ImageId::Logo).at(1)), 224, 96);
    ASSERT_EQ(made.pixels.size(), stored.pixels.size());
    long total = 0;
    for (std::size_t i = 0; i < stored.pixels.size(); ++i) {
        for (const int shift : {0, 8, 16}) {
            total += std::abs(static_cast<int>(stored.pixels[i] >> shift & 0xFF) -
                              static_cast<int>(made.pixels[i] >> shift & 0xFF));
        }
    }
    const double meanDifference = static_cast<double>(total) / (3.0 * 224 * 96);
    EXPECT_LT(meanDifference, 4.0);
}

// --- Decoding the committed pictures ----------------------------------------------------------

bool isOrange(std::uint32_t p) {
    const auto r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return r > 150 && r > g && g > b + 30;
}
bool isBlue(std::uint32_t p) {
    const auto r = p >> 16 & 0xFF, b = p & 0xFF;
    return b > 150 && b > r + 60;
}

TEST(DecodeCommittedPictures, WindowIconHasBothSizesWithTheirMasks) {
    for (const int size : {48, 32}) {
        SCOPED_TRACE(size);
        const Image icon = decodeIcon(embeddedFile(ImageId::WindowIcon), size, size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(size * size));
        // Transparent corners above the carton; the carton's front below, the arrow above.
        EXPECT_EQ(pixelAt(icon, 0, 0), 0u);
        EXPECT_EQ(pixelAt(icon, size - 1, 0), 0u);
        EXPECT_EQ(alphaAt(icon, size / 4, size * 3 / 4), 255u);
        EXPECT_TRUE(isOrange(pixelAt(icon, size / 4, size * 3 / 4)));
        EXPECT_TRUE(isBlue(pixelAt(icon, size / 2 - size / 12, size / 6)));
    }
}

TEST(DecodeCommittedPictures, ButtonIconLetsTheFaceShowAroundTheDoor) {
    for (const int size : {32, 16}) {
        SCOPED_TRACE(size);
        const Image icon = decodeIcon(embeddedFile(ImageId::ButtonIcon), size, size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        EXPECT_EQ(alphaAt(icon, size - 1, 0), 0u); // above the arrow
        EXPECT_EQ(alphaAt(icon, size - 1, size - 1), 0u);
        const std::uint32_t arrow = pixelAt(icon, size * 24 / 32, size / 2);
        EXPECT_EQ(arrow >> 24, 255u);
        EXPECT_GT(arrow >> 8 & 0xFF, (arrow >> 16 & 0xFF) + 60) << std::hex << arrow; // green
    }
}

TEST(DecodeCommittedPictures, ExclamationIsAYellowSignWithADarkMark) {
    const Image icon = decodeIcon(embeddedFile(ImageId::Exclamation), 32, 32);
    ASSERT_EQ(icon.width, 32);
    EXPECT_EQ(pixelAt(icon, 0, 0), 0u);
    EXPECT_EQ(pixelAt(icon, 31, 0), 0u);
    const std::uint32_t yellow = pixelAt(icon, 9, 24);
    EXPECT_EQ(yellow >> 24, 255u);
    EXPECT_GT(yellow >> 16 & 0xFF, 200u);
    EXPECT_GT(yellow >> 8 & 0xFF, 150u);
    EXPECT_LT(yellow & 0xFF, 100u);
    EXPECT_LT(pixelAt(icon, 16, 14) & 0xFFFFFF, 0x404040u); // the mark
}

TEST(DecodeCommittedPictures, StopIsARedDiscWithAWhiteCross) {
    const Image icon = decodeIcon(embeddedFile(ImageId::Stop), 32, 32);
    ASSERT_EQ(icon.width, 32);
    EXPECT_EQ(pixelAt(icon, 0, 0), 0u);
    EXPECT_EQ(pixelAt(icon, 31, 31), 0u);
    const std::uint32_t red = pixelAt(icon, 16, 6);
    EXPECT_EQ(red >> 24, 255u);
    EXPECT_GT(red >> 16 & 0xFF, 180u) << std::hex << red;
    EXPECT_LT(red >> 8 & 0xFF, 110u) << std::hex << red;
    EXPECT_LT(red & 0xFF, 110u) << std::hex << red;
    EXPECT_EQ(pixelAt(icon, 16, 16), 0xFFFFFFFFu); // where the strokes cross
    EXPECT_EQ(pixelAt(icon, 12, 12), 0xFFFFFFFFu);
}

TEST(DecodeCommittedPictures, LogoIsOpaqueWithTheBlueSealAndDarkLetters) {
    const Image logo = decodeBitmap(embeddedFile(ImageId::Logo));
    ASSERT_EQ(logo.width, 224);
    ASSERT_EQ(logo.height, 96);
    ASSERT_EQ(logo.pixels.size(), 224u * 96u);
    for (const std::uint32_t p : logo.pixels) {
        ASSERT_EQ(p >> 24, 255u);
    }
    EXPECT_GT(pixelAt(logo, 2, 2) & 0xFF, 230u);             // light ground, top-left
    EXPECT_TRUE(isBlue(pixelAt(logo, 13, 48)));              // the seal
    EXPECT_LT(pixelAt(logo, 101, 40) & 0xFFFFFF, 0x303030u); // the stem of the K
}

// --- Decoding small fixtures whose every pixel is known -----------------------------------

// A device-independent bitmap of an icon: rows given top-down, stored bottom-up.
Bytes iconImage(int width, int height, int bits, const std::vector<std::uint32_t>& palette,
                const std::vector<std::uint32_t>& colours, const std::vector<bool>& transparent) {
    Bytes dib;
    appendU32(dib, 40);
    appendU32(dib, static_cast<std::uint32_t>(width));
    appendU32(dib, static_cast<std::uint32_t>(2 * height));
    appendU16(dib, 1);
    appendU16(dib, static_cast<std::uint32_t>(bits));
    for (int i = 0; i < 6; ++i) {
        appendU32(dib, i == 4 ? static_cast<std::uint32_t>(palette.size()) : 0);
    }
    for (const std::uint32_t rgb : palette) {
        appendU32(dib, rgb); // blue, green, red, 0 in memory
    }
    const int colourStride = (width * bits + 31) / 32 * 4;
    const int maskStride = (width + 31) / 32 * 4;
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(static_cast<std::size_t>(colourStride));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = colours[static_cast<std::size_t>(y * width + x)];
            if (bits == 24) {
                row[static_cast<std::size_t>(3 * x)] = static_cast<std::uint8_t>(c);
                row[static_cast<std::size_t>(3 * x + 1)] = static_cast<std::uint8_t>(c >> 8);
                row[static_cast<std::size_t>(3 * x + 2)] = static_cast<std::uint8_t>(c >> 16);
            } else {
                row[static_cast<std::size_t>(x / 2)] |=
                    static_cast<std::uint8_t>(c << (x % 2 == 0 ? 4 : 0));
            }
        }
        dib.insert(dib.end(), row.begin(), row.end());
    }
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(static_cast<std::size_t>(maskStride));
        for (int x = 0; x < width; ++x) {
            if (transparent[static_cast<std::size_t>(y * width + x)]) {
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        dib.insert(dib.end(), row.begin(), row.end());
    }
    return dib;
}

struct FixtureImage {
    int width;
    int height;
    Bytes dib;
};

Bytes iconFile(const std::vector<FixtureImage>& images) {
    Bytes file;
    appendU16(file, 0);
    appendU16(file, 1);
    appendU16(file, static_cast<std::uint32_t>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const auto& image : images) {
        file.push_back(static_cast<std::uint8_t>(image.width));
        file.push_back(static_cast<std::uint8_t>(image.height));
        file.push_back(0);
        file.push_back(0);
        appendU16(file, 1);
        appendU16(file, 0);
        appendU32(file, static_cast<std::uint32_t>(image.dib.size()));
        appendU32(file, offset);
        offset += static_cast<std::uint32_t>(image.dib.size());
    }
    for (const auto& image : images) {
        file.insert(file.end(), image.dib.begin(), image.dib.end());
    }
    return file;
}

// 3 x 2, 16 colours: an odd width, so a row ends on a half byte and is padded to 4 bytes.
const std::vector<std::uint32_t> Palette16 = {0x000000, 0x112233, 0x445566, 0x778899,
                                              0xAABBCC, 0xDDEEFF, 0xFF0000, 0x00FF00};
const std::vector<std::uint32_t> Indices3x2 = {1, 2, 3, 4, 5, 7};
const std::vector<bool> Mask3x2 = {false, false, true, false, false, false};
// 2 x 2, 24 bits, a different picture of its own.
const std::vector<std::uint32_t> Colours2x2 = {0x010203, 0x040506, 0x070809, 0x0A0B0C};
const std::vector<bool> Mask2x2 = {false, true, false, false};

Bytes twoImageIcon() {
    return iconFile({{2, 2, iconImage(2, 2, 24, {}, Colours2x2, Mask2x2)},
                     {3, 2, iconImage(3, 2, 4, Palette16, Indices3x2, Mask3x2)}});
}

TEST(DecodeIcon, PicksTheImageOfTheAskedSizeAndReadsItTopDown) {
    const Bytes file = twoImageIcon();

    const Image paletted = decodeIcon(file, 3, 2);
    ASSERT_EQ(paletted.width, 3);
    ASSERT_EQ(paletted.height, 2);
    EXPECT_EQ(paletted.pixels, (std::vector<std::uint32_t>{0xFF112233, 0xFF445566, 0x00000000,
                                                           0xFFAABBCC, 0xFFDDEEFF, 0xFF00FF00}));

    const Image trueColour = decodeIcon(file, 2, 2);
    ASSERT_EQ(trueColour.width, 2);
    EXPECT_EQ(trueColour.pixels,
              (std::vector<std::uint32_t>{0xFF010203, 0x00000000, 0xFF070809, 0xFF0A0B0C}));
}

TEST(DecodeIcon, ReadsAWholeMaskByteAndPaddedRowsOfAWideImage) {
    // 9 pixels a row: the mask's second byte and the colour rows' padding both come into play.
    std::vector<std::uint32_t> colours;
    std::vector<bool> mask;
    for (int i = 0; i < 18; ++i) {
        colours.push_back(static_cast<std::uint32_t>(0x0F0000 * i + 0x000300 * i + (17 - i)));
        mask.push_back(i == 8 || i == 9);
    }
    const Image image =
        decodeIcon(iconFile({{9, 2, iconImage(9, 2, 24, {}, colours, mask)}}), 9, 2);
    for (int i = 0; i < 18; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(image.pixels.at(static_cast<std::size_t>(i)),
                  mask[static_cast<std::size_t>(i)] ? 0u : 0xFF000000u | colours[i]);
    }
}

Bytes bitmap2x2(bool topDown) {
    // Rows of 2 pixels are 6 bytes, padded to 8.
    Bytes file = {'B', 'M'};
    appendU32(file, 54 + 16);
    appendU32(file, 0);
    appendU32(file, 54);
    appendU32(file, 40);
    appendU32(file, 2);
    appendU32(file, topDown ? static_cast<std::uint32_t>(-2) : 2u);
    appendU16(file, 1);
    appendU16(file, 24);
    for (int i = 0; i < 6; ++i) {
        appendU32(file, 0);
    }
    const Bytes top = {0x03, 0x02, 0x01, 0x06, 0x05, 0x04, 0xEE, 0xEE};
    const Bytes bottom = {0x09, 0x08, 0x07, 0x0C, 0x0B, 0x0A, 0xEE, 0xEE};
    for (const Bytes* row : topDown ? std::vector{&top, &bottom} : std::vector{&bottom, &top}) {
        file.insert(file.end(), row->begin(), row->end());
    }
    return file;
}

TEST(DecodeBitmap, ReadsBottomUpAndTopDownRowsIntoTheSamePicture) {
    for (const bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        const Image image = decodeBitmap(bitmap2x2(topDown));
        ASSERT_EQ(image.width, 2);
        ASSERT_EQ(image.height, 2);
        EXPECT_EQ(image.pixels,
                  (std::vector<std::uint32_t>{0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C}));
    }
}

// --- Malformed input ----------------------------------------------------------------------

struct Corruption {
    const char* name;
    std::function<void(Bytes&)> apply;
};

Bytes truncatedTo(const Bytes& bytes, std::size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

TEST(DecodeIcon, RefusesMalformedFilesWithInvalidPicture) {
    // The button's icon; its 32x32 image is the first one, at offset 38.
    const Bytes good = readResource("tasto_chiudi.ico");
    ASSERT_EQ(good.size(), 1078u);
    constexpr std::size_t Image32 = 38;
    const Corruption cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"shorter than the header", [](Bytes& b) { b = truncatedTo(b, 5); }},
        {"directory cut short", [](Bytes& b) { b = truncatedTo(b, 6 + 16 + 8); }},
        {"image cut short", [](Bytes& b) { b = truncatedTo(b, 6 + 32 + 744 - 1); }},
        {"a cursor, not an icon", [](Bytes& b) { putU16(b, 2, 2); }},
        {"reserved field set", [](Bytes& b) { putU16(b, 0, 1); }},
        {"no images", [](Bytes& b) { putU16(b, 4, 0); }},
        {"directory past the end", [](Bytes& b) { putU16(b, 4, 200); }},
        {"offset past the end", [](Bytes& b) { putU32(b, 6 + 12, 0xFFFFFFF0); }},
        {"offset just past the end", [](Bytes& b) { putU32(b, 6 + 12, 1078 - 743); }},
        {"size past the end", [](Bytes& b) { putU32(b, 6 + 8, 0xFFFFFFFF); }},
        {"size too small for the image", [](Bytes& b) { putU32(b, 6 + 8, 743); }},
        {"header size too small", [](Bytes& b) { putU32(b, Image32, 12); }},
        {"header size past the image", [](Bytes& b) { putU32(b, Image32, 0x7FFFFFFF); }},
        {"height not doubled", [](Bytes& b) { putU32(b, Image32 + 8, 32); }},
        {"width unlike the directory", [](Bytes& b) { putU32(b, Image32 + 4, 31); }},
        {"negative height",
         [](Bytes& b) { putU32(b, Image32 + 8, static_cast<std::uint32_t>(-64)); }},
        {"two planes", [](Bytes& b) { putU16(b, Image32 + 12, 2); }},
        {"unknown depth", [](Bytes& b) { putU16(b, Image32 + 14, 5); }},
        {"compressed", [](Bytes& b) { putU32(b, Image32 + 16, 1); }},
        {"more colours than the depth holds", [](Bytes& b) { putU32(b, Image32 + 32, 17); }},
        {"a colour index past the colour table", [](Bytes& b) { putU32(b, Image32 + 32, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bad = good;
        c.apply(bad);
        expectInvalidPicture([&] { decodeIcon(bad, 32, 32); });
    }
}

TEST(DecodeIcon, RefusesASizeTheFileDoesNotHold) {
    const Bytes file = readResource("pravelon.ico");
    const struct {
        int width;
        int height;
    } sizes[] = {{16, 16}, {48, 32}, {0, 0}, {-32, -32}, {512, 512}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        expectInvalidPicture([&] { decodeIcon(file, size.width, size.height); });
    }
    // The directory and the image must agree on the size.
    Bytes liar = twoImageIcon();
    liar[6] = 3; // the 2x2 image listed as 3x2, ahead of the real 3x2
    expectInvalidPicture([&] { decodeIcon(liar, 3, 2); });
}

TEST(DecodeBitmap, RefusesMalformedFilesWithInvalidPicture) {
    const Bytes good = readResource("logo_kovg.bmp");
    ASSERT_EQ(good.size(), 64566u);
    const Corruption cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"shorter than the headers", [](Bytes& b) { b = truncatedTo(b, 53); }},
        {"one byte of pixels short", [](Bytes& b) { b.pop_back(); }},
        {"half the rows missing", [](Bytes& b) { b = truncatedTo(b, 54 + 48 * 672); }},
        {"not a bitmap", [](Bytes& b) { b[1] = 'A'; }},
        {"pixels past the end", [](Bytes& b) { putU32(b, 10, 0xFFFFFF00); }},
        {"pixels inside the header", [](Bytes& b) { putU32(b, 10, 20); }},
        {"header size too small", [](Bytes& b) { putU32(b, 14, 12); }},
        {"header size past the end", [](Bytes& b) { putU32(b, 14, 0x10000000); }},
        {"zero width", [](Bytes& b) { putU32(b, 18, 0); }},
        {"negative width", [](Bytes& b) { putU32(b, 18, static_cast<std::uint32_t>(-224)); }},
        {"zero height", [](Bytes& b) { putU32(b, 22, 0); }},
        {"wider than the pixels", [](Bytes& b) { putU32(b, 18, 225); }},
        {"huge",
         [](Bytes& b) {
             putU32(b, 18, 0x7FFFFFFF);
             putU32(b, 22, 0x7FFFFFFF);
         }},
        {"most negative height", [](Bytes& b) { putU32(b, 22, 0x80000000); }},
        {"two planes", [](Bytes& b) { putU16(b, 26, 2); }},
        {"8 bits per pixel", [](Bytes& b) { putU16(b, 28, 8); }},
        {"compressed", [](Bytes& b) { putU32(b, 30, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bad = good;
        c.apply(bad);
        expectInvalidPicture([&] { decodeBitmap(bad); });
    }
}

} // namespace
