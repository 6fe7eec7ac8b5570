// The picture cache both back ends draw from: a window whose picture is broken does not load,
// and each picture is decoded once.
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
        {ImageId::Logo, 7, 9, logo->width, logo->height}, // a bitmap has one size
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
}

} // namespace
