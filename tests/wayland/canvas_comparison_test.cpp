// The Wayland canvas against the X one: the real window and a message box, drawn by the renderer
// on the Xft canvas of an X server of the test's own (comparison_on_display.py starts it) and on
// the pixman canvas in memory, at 96 and 192 DPI. They are to give the same pixels.
#include "platform/drawing/message_box_form.h"
#include "platform/drawing/picture_cache.h"
#include "platform/drawing/renderer.h"
#include "platform/testing/scripted_backend.h"
#include "platform/wayland/pixman_canvas.h"
#include "ui/QuadroBasePravel.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

// After GoogleTest's header, which names a type None: the X headers define None as a macro.
#include "platform/x11/xft_canvas.h"

namespace {

// Fontconfig's caches go when the tests are done, as they do when the program ends.
class FontconfigEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { FcFini(); }
};
const auto* const fontconfigEnvironment =
    ::testing::AddGlobalTestEnvironment(new FontconfigEnvironment);

using Pixels = std::vector<std::uint32_t>; // 0x00RRGGBB, rows from the top

struct Picture {
    int width = 0;
    int height = 0;
    Pixels pixels;
};

// Writes the picture as a PPM file into the folder the build names for the tests' pictures,
// where there is one, to be looked at when the canvases disagree.
void keep(const Picture& picture, const std::string& name) {
    const char* folder = std::getenv("PRAVELON_WINDOW_TEST_PICTURES");
    if (folder == nullptr) {
        return;
    }
    std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    for (const std::uint32_t pixel : picture.pixels) {
        const char rgb[3] = {static_cast<char>(pixel >> 16 & 0xFF),
                             static_cast<char>(pixel >> 8 & 0xFF), static_cast<char>(pixel & 0xFF)};
        out.write(rgb, 3);
    }
}

// How two pictures of the same size differ.
struct Difference {
    int pixels = 0;  // pixels whose colour differs at all
    int largest = 0; // the largest difference of one colour part
    Picture map;     // black where equal, the difference (grown to be seen) elsewhere
};

Difference compare(const Picture& a, const Picture& b) {
    Difference difference;
    difference.map = {a.width, a.height, Pixels(a.pixels.size(), 0)};
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        if (a.pixels[i] == b.pixels[i]) {
            continue;
        }
        ++difference.pixels;
        std::uint32_t shown = 0;
        for (const int shift : {0, 8, 16}) {
            const int part = std::abs(static_cast<int>(a.pixels[i] >> shift & 0xFF) -
                                      static_cast<int>(b.pixels[i] >> shift & 0xFF));
            difference.largest = std::max(difference.largest, part);
            shown |= static_cast<std::uint32_t>(std::min(255, 64 + part * 4)) << shift;
        }
        difference.map.pixels[i] = shown;
    }
    return difference;
}

class CanvasComparison : public ::testing::TestWithParam<int> {
  protected:
    // One connection for every case, as the program has one for its life.
    static void SetUpTestSuite() {
        const char* own = std::getenv("PRAVELON_TEST_DISPLAY");
        const char* name = std::getenv("DISPLAY");
        if (own != nullptr && name != nullptr && std::string(own) == name) {
            display_ = XOpenDisplay(name);
        }
    }
    static void TearDownTestSuite() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
            display_ = nullptr;
        }
    }

    void SetUp() override {
        const char* own = std::getenv("PRAVELON_TEST_DISPLAY");
        const char* name = std::getenv("DISPLAY");
        ASSERT_TRUE(own != nullptr && name != nullptr && std::string(own) == name)
            << "run through on_display.py, on a display of its own";
        ASSERT_NE(display_, nullptr) << "the display " << name << " cannot be opened";
        screen_ = DefaultScreen(display_);
        xftFonts_ = std::make_unique<platform::x11_backend::XftFontCache>(display_, screen_);
        pixmanFonts_ = std::make_unique<platform::wayland_backend::FreeTypeFonts>(
            platform::wayland_backend::DisplayFontDefaults{static_cast<double>(dpi())});
    }
    void TearDown() override {
        pixmanFonts_.reset();
        xftFonts_.reset();
    }

    int dpi() const { return GetParam(); }

    // What the work paints on the Xft canvas, read back from the server.
    Picture onX(int width, int height, const std::function<void(platform::Canvas&)>& paint) {
        const Pixmap target = XCreatePixmap(
            display_, RootWindow(display_, screen_), static_cast<unsigned>(width),
            static_cast<unsigned>(height), static_cast<unsigned>(DefaultDepth(display_, screen_)));
        {
            platform::x11_backend::XftCanvas canvas(display_, screen_, target, *xftFonts_);
            paint(canvas);
        }
        XSync(display_, False);
        Picture picture{width, height, Pixels(static_cast<std::size_t>(width) * height)};
        XImage* image = XGetImage(display_, target, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image != nullptr) {
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    picture.pixels[static_cast<std::size_t>(y) * width + x] =
                        static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
                }
            }
            XDestroyImage(image);
        }
        XFreePixmap(display_, target);
        return picture;
    }

    // What the work paints on the pixman canvas, in a buffer laid out as a wl_shm one.
    Picture inMemory(int width, int height, const std::function<void(platform::Canvas&)>& paint) {
        Pixels buffer(static_cast<std::size_t>(width) * height, 0xFF000000u);
        {
            platform::wayland_backend::PixmanCanvas canvas(
                buffer.data(), width, height, width * 4,
                platform::wayland_backend::PixelFormat::Xrgb8888, *pixmanFonts_);
            paint(canvas);
        }
        for (std::uint32_t& pixel : buffer) {
            pixel &= 0xFFFFFF;
        }
        return {width, height, buffer};
    }

    // Paints on both, keeps the pictures and reports how they differ.
    Difference paintBoth(const std::string& name, int width, int height,
                         const std::function<void(platform::Canvas&)>& paint) {
        const Picture x = onX(width, height, paint);
        const Picture memory = inMemory(width, height, paint);
        Difference difference = compare(x, memory);
        const std::string stem = name + "_" + std::to_string(dpi());
        keep(x, "canvas_" + stem + "_xft");
        keep(memory, "canvas_" + stem + "_pixman");
        keep(difference.map, "canvas_" + stem + "_difference");
        std::cout << stem << ": " << width << " x " << height << " pixels, " << difference.pixels
                  << " differ, by at most " << difference.largest << " of 255 in a colour part\n";
        return difference;
    }

    static inline Display* display_ = nullptr;
    int screen_ = 0;
    std::unique_ptr<platform::x11_backend::XftFontCache> xftFonts_;
    std::unique_ptr<platform::wayland_backend::FreeTypeFonts> pixmanFonts_;
    platform::PictureCache pictures_;
};

TEST_P(CanvasComparison, TheMainWindowWithItsNotesIsTheSame) {
    platform::RenderState state;
    {
        platform::testing::ScriptedBackend backend;
        Form_Activate();
        const platform::FormRenderer measured(QuadroBasePravel, dpi());
        state.captions[measured.find(u"ScrittaNoteGenerali")] =
            backend.caption(u"ScrittaNoteGenerali").value_or(platform::Text());
    }
    ASSERT_FALSE(state.captions.begin()->second.empty()) << "no notes to draw";
    const platform::FormRenderer renderer(QuadroBasePravel, dpi(),
                                          [this](platform::ImageId id, int width, int height) {
                                              return pictures_.get(id, width, height);
                                          });
    const Difference difference =
        paintBoth("main_window", renderer.clientWidth(), renderer.clientHeight(),
                  [&](platform::Canvas& canvas) { renderer.paint(canvas, state); });
    EXPECT_EQ(difference.pixels, 0) << "by at most " << difference.largest;
}

TEST_P(CanvasComparison, TheMessageBoxIsTheSame) {
    const platform::Text text = u" ERRORE 52/0: Nome o numero di file non valido\r"
                                u"Registrare la situazione e CHIAMARE L'ASSISTENZA!";
    Pixels scratch(1, 0); // the box's text is measured on a canvas that draws nowhere
    platform::wayland_backend::PixmanCanvas measure(
        scratch.data(), 1, 1, 4, platform::wayland_backend::PixelFormat::Xrgb8888, *pixmanFonts_);
    const platform::MessageBoxForm box(measure, text, u"VARELO", dpi());
    const platform::FormRenderer renderer(box.form(), dpi(),
                                          [this](platform::ImageId id, int width, int height) {
                                              return pictures_.get(id, width, height);
                                          });
    platform::RenderState state;
    state.buttonPressed = true;
    const Difference difference =
        paintBoth("message_box", renderer.clientWidth(), renderer.clientHeight(),
                  [&](platform::Canvas& canvas) { renderer.paint(canvas, state); });
    EXPECT_EQ(difference.pixels, 0) << "by at most " << difference.largest;
}

INSTANTIATE_TEST_SUITE_P(Dpi, CanvasComparison, ::testing::Values(96, 192),
                         [](const auto& info) { return std::to_string(info.param); });

} // namespace
