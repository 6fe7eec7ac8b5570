// The picture cache both back ends draw from: a window whose picture is broken does not load,
// each picture is decoded once at each size, and a size other than the stored one is made from
// the sharpest source it needs.
#include "platform/drawing/picture_cache.h"
#include "platform/drawing/renderer.h"
#include "platform/runtime/runtime_error.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

using platform::ControlDescription;
using platform::ControlKind;
using platform::FormDescription;
using platform::ImageId;
using platform::PictureCache;

// A window with a picture (the logo) and a button with its icon, as the main window has.
struct PicturedForm {
    std::array<ControlDescription, 2> controls{};
    FormDescription form;

    PicturedForm() {
        controls[0].name = u"Logo";
        controls[0].kind = ControlKind::Picture;
        controls[0].picture = ImageId::Logo;
        controls[1].name = u"Tasto";
        controls[1].kind = ControlKind::Button;
        controls[1].picture = ImageId::ButtonIcon;
        form.name = u"Quadro";
        form.icon = ImageId::WindowIcon;
        form.controls = controls;
    }
};

// The embedded files, with one of them replaced; counts what is read.
struct Files {
    ImageId replaced = ImageId::NoImage;
    std::vector<std::uint8_t> replacement;
    std::map<ImageId, int> reads;

    PictureCache::Files source() {
        return [this](ImageId id) -> std::span<const std::uint8_t> {
            ++reads[id];
            return id == replaced ? std::span<const std::uint8_t>(replacement)
                                  : platform::embeddedFile(id);
        };
    }
};

std::vector<std::uint8_t> truncated(ImageId id, std::size_t keep) {
    const auto whole = platform::embeddedFile(id);
    return {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep)};
}

std::vector<std::uint8_t> withHeaderByte(ImageId id, std::size_t at, std::uint8_t value) {
    const auto whole = platform::embeddedFile(id);
    std::vector<std::uint8_t> bytes(whole.begin(), whole.end());
    bytes.at(at) = value;
    return bytes;
}

struct BrokenCase {
    const char* name;
    ImageId picture;
    std::vector<std::uint8_t> bytes;
};

TEST(PictureCache, ABrokenPictureOfTheWindowFailsItsLoadWithInvalidPicture) {
    const BrokenCase cases[] = {
        {"logo_empty", ImageId::Logo, {}},
        {"logo_cut_in_its_pixels", ImageId::Logo, truncated(ImageId::Logo, 200)},
        {"logo_not_a_bitmap", ImageId::Logo, withHeaderByte(ImageId::Logo, 0, 'X')},
        {"button_icon_empty", ImageId::ButtonIcon, {}},
        {"button_icon_cut_in_its_directory", ImageId::ButtonIcon,
         truncated(ImageId::ButtonIcon, 10)},
        {"button_icon_without_its_size", ImageId::ButtonIcon,
         withHeaderByte(ImageId::ButtonIcon, 4, 0)}, // no image in the directory
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        PicturedForm window;
        Files files{c.picture, c.bytes, {}};
        PictureCache cache(files.source());
        try {
            cache.preload(window.form);
            ADD_FAILURE() << "the window loaded with a broken picture";
        } catch (const platform::RuntimeError& error) {
            EXPECT_EQ(error.number(), 481);
        }
        // Drawing afterwards leaves the picture out rather than failing again.
        const int size = c.picture == ImageId::ButtonIcon ? platform::ButtonIconSize : 0;
        EXPECT_EQ(cache.get(c.picture, size, size), nullptr);
        // A second load fails as the first did.
        EXPECT_THROW(cache.preload(window.form), platform::RuntimeError);
    }
}

TEST(PictureCache, AWindowIconTheRendererDoesNotDrawIsNoPartOfTheLoad) {
    // The window's own icon goes to the system (a resource on Windows, a property on X),
    // which does without it.
    PicturedForm window;
    Files files{ImageId::WindowIcon, {}, {}};
    PictureCache cache(files.source());
    EXPECT_NO_THROW(cache.preload(window.form));
    EXPECT_EQ(files.reads[ImageId::WindowIcon], 0);
    EXPECT_EQ(cache.get(ImageId::WindowIcon, 48, 48), nullptr);
}

TEST(PictureCache, EachPictureIsDecodedOnceAndStaysAtItsAddress) {
    PicturedForm window;
    Files files;
    PictureCache cache(files.source());
    cache.preload(window.form);
    EXPECT_EQ(files.reads[ImageId::Logo], 1);
    EXPECT_EQ(files.reads[ImageId::ButtonIcon], 1);

    const platform::Image* logo = cache.get(ImageId::Logo, 0, 0);
    const platform::Image* icon = cache.get(ImageId::ButtonIcon, 32, 32);
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    // Other pictures decoded later do not move the ones already handed out.
    ASSERT_NE(cache.get(ImageId::WindowIcon, 48, 48), nullptr);
    ASSERT_NE(cache.get(ImageId::Exclamation, 32, 32), nullptr);
    cache.preload(window.form);
    EXPECT_EQ(cache.get(ImageId::Logo, 0, 0), logo);
    EXPECT_EQ(cache.get(ImageId::ButtonIcon, 32, 32), icon);
    EXPECT_EQ(files.reads[ImageId::Logo], 1);
    EXPECT_EQ(files.reads[ImageId::ButtonIcon], 1);
}

TEST(PictureCache, SizesAsTheRendererAsksForThem) {
    struct SizeCase {
        ImageId id;
        int askedWidth;
        int askedHeight;
        int width;
        int height;
    };
    PictureCache cache;
    const platform::Image* logo = cache.get(ImageId::Logo, 0, 0);
    ASSERT_NE(logo, nullptr);
    const SizeCase cases[] = {
        {ImageId::Exclamation, 0, 0, 32, 32}, // an icon in a picture control: its usual size
        {ImageId::WindowIcon, 0, 0, 48, 48},
        {ImageId::WindowIcon, 32, 32, 32, 32},
        {ImageId::ButtonIcon, 32, 32, 32, 32},
        {ImageId::Logo, 0, 0, logo->width, logo->height},
        {ImageId::Logo, 224, 96, 224, 96},
        {ImageId::Logo, 336, 144, 336, 144}, // the box at 144 DPI
        {ImageId::Logo, 167, 71, 167, 71},   // and at 72
        {ImageId::ButtonIcon, 48, 48, 48, 48},
        {ImageId::ButtonIcon, 24, 24, 24, 24},
        {ImageId::Stop, 96, 96, 96, 96},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.id)) + " at " +
                     std::to_string(c.askedWidth) + "x" + std::to_string(c.askedHeight));
        const platform::Image* image = cache.get(c.id, c.askedWidth, c.askedHeight);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
    }
    EXPECT_EQ(cache.get(ImageId::NoImage, 0, 0), nullptr);
    // The logo at its own size, asked for either way, is one picture.
    EXPECT_EQ(cache.get(ImageId::Logo, logo->width, logo->height), logo);
}

// A 24-bit bitmap file of one colour.
std::vector<std::uint8_t> plainBitmap(int width, int height, std::uint32_t rgb) {
    const int stride = (width * 3 + 3) / 4 * 4;
    const auto size = static_cast<std::uint32_t>(54 + stride * height);
    std::vector<std::uint8_t> file(size, 0);
    auto put32 = [&file](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = 54 + static_cast<std::size_t>(y * stride + 3 * x);
            file[at] = static_cast<std::uint8_t>(rgb);
            file[at + 1] = static_cast<std::uint8_t>(rgb >> 8);
            file[at + 2] = static_cast<std::uint8_t>(rgb >> 16);
        }
    }
    return file;
}

TEST(PictureCache, ASizeNotStoredIsMadeFromTheSmallestSourceAtLeastAsLarge) {
    // A logo stored at 4 x 2 with versions at 8 x 4 and 12 x 6, each of its own colour.
    constexpr std::uint32_t Stored = 0x102030, Twice = 0x405060, Thrice = 0x708090;
    const std::vector<std::uint8_t> stored = plainBitmap(4, 2, Stored);
    const std::vector<std::vector<std::uint8_t>> sharper = {plainBitmap(8, 4, Twice),
                                                            plainBitmap(12, 6, Thrice)};
    std::vector<std::string> decoded;
    struct Case {
        int width;
        int height;
        std::uint32_t from;
    };
    const Case cases[] = {
        {4, 2, Stored}, {3, 1, Stored}, // the stored one, and smaller: down from it
        {5, 2, Twice},  {8, 4, Twice},   {4, 3, Twice},
        {9, 4, Thrice}, {12, 6, Thrice}, {24, 12, Thrice}, // larger than any: up from the largest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        PictureCache cache([&stored](ImageId) { return std::span<const std::uint8_t>(stored); },
                           [&sharper](ImageId) {
                               return std::vector<std::span<const std::uint8_t>>(sharper.begin(),
                                                                                 sharper.end());
                           });
        const platform::Image* image = cache.get(ImageId::Logo, c.width, c.height);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        for (const std::uint32_t pixel : image->pixels) {
            ASSERT_EQ(pixel, 0xFF000000u | c.from);
        }
    }
}

TEST(PictureCache, TheEmbeddedIconsAtOtherSizesComeFromTheirSharperVersions) {
    // The close button's icon: stored at 32 and 16, drawn again at 64 and 96.
    const auto stored = platform::embeddedFile(ImageId::ButtonIcon);
    const auto sharper = platform::embeddedSharperFiles(ImageId::ButtonIcon);
    ASSERT_EQ(sharper.size(), 2u);
    struct Case {
        int size;
        platform::Image expected;
    };
    const Case cases[] = {
        {32, platform::decodeIcon(stored, 32, 32)},
        {16, platform::decodeIcon(stored, 16, 16)},
        {24, platform::resampled(platform::decodeIcon(stored, 32, 32), 24, 24)}, // at 72 DPI
        {40, platform::resampled(platform::decodePng(sharper[0]), 40, 40)},      // at 120
        {64, platform::decodePng(sharper[0])},                                   // at 192
        {80, platform::resampled(platform::decodePng(sharper[1]), 80, 80)},      // at 240
        {128, platform::resampled(platform::decodePng(sharper[1]), 128, 128)},   // past 288
    };
    PictureCache cache;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const platform::Image* image = cache.get(ImageId::ButtonIcon, c.size, c.size);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->width, c.size);
        ASSERT_EQ(image->height, c.size);
        EXPECT_EQ(image->pixels, c.expected.pixels);
    }
}

TEST(PictureCache, ClearForgetsThePicturesMade) {
    Files files;
    PictureCache cache(files.source());
    ASSERT_NE(cache.get(ImageId::Logo, 336, 144), nullptr);
    cache.clear();
    ASSERT_NE(cache.get(ImageId::Logo, 336, 144), nullptr);
    EXPECT_EQ(files.reads[ImageId::Logo], 2);
}

} // namespace
