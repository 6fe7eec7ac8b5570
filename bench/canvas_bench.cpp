// Canvas benchmark: how long the renderer takes to draw the whole main window, with its notes,
// on the X back end's Xft canvas (into a pixmap of the server in DISPLAY, until the server has
// drawn it) and on the Wayland back end's pixman canvas (into memory), at 96 and 192 DPI. The
// Xft canvas is the baseline: each figure is printed beside it, with their ratio.
//
//   canvas_bench [RUNS]
//
// The first draw opens the fonts and renders the glyphs (fontconfig's configuration is loaded
// before either is timed); the later ones draw from the caches, as a repaint does.
#include "platform/drawing/picture_cache.h"
#include "platform/drawing/renderer.h"
#include "platform/testing/recording_canvas.h"
#include "platform/testing/scripted_backend.h"
#include "platform/wayland/pixman_canvas.h"
#include "ui/QuadroBasePravel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/x11/xft_canvas.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    double first = 0;
    double repaint = 0;
};

void print(const char* what, int dpi, double xft, double pixman) {
    std::printf("%s at %d DPI: Xft %.2f ms, pixman %.2f ms, ratio pixman/Xft %.2f\n", what, dpi,
                xft, pixman, pixman / xft);
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("canvas_bench: no X display (DISPLAY)\n", stderr);
        return 1;
    }
    const int screen = DefaultScreen(display);
    FcInit();
    platform::RenderState state;
    {
        platform::testing::ScriptedBackend backend;
        Form_Activate();
        state.captions[platform::FormRenderer(QuadroBasePravel, 96).find(u"ScrittaNoteGenerali")] =
            backend.caption(u"ScrittaNoteGenerali").value_or(platform::Text());
    }
    std::printf("the main window, drawn %d times after the first\n", runs);
    for (const int dpi : {96, 192}) {
        platform::PictureCache pictures;
        const platform::FormRenderer renderer(
            QuadroBasePravel, dpi, [&pictures](platform::ImageId id, int width, int height) {
                return pictures.get(id, width, height);
            });
        const int width = renderer.clientWidth();
        const int height = renderer.clientHeight();
        // The pictures are decoded once, before either canvas is timed; both then share them.
        platform::testing::RecordingCanvas decoding(width, height);
        renderer.paint(decoding, state);

        Figures xft;
        {
            platform::x11_backend::XftFontCache fonts(display, screen);
            const Pixmap target =
                XCreatePixmap(display, RootWindow(display, screen), static_cast<unsigned>(width),
                              static_cast<unsigned>(height),
                              static_cast<unsigned>(DefaultDepth(display, screen)));
            platform::x11_backend::XftCanvas canvas(display, screen, target, fonts);
            const auto draw = [&] {
                renderer.paint(canvas, state);
                XSync(display, False);
            };
            xft.first = millisecondsOf(draw);
            std::vector<double> times;
            for (int run = 0; run < runs; ++run) {
                times.push_back(millisecondsOf(draw));
            }
            xft.repaint = median(times);
            XFreePixmap(display, target);
        }

        Figures pixman;
        {
            platform::wayland_backend::FreeTypeFonts fonts(
                platform::wayland_backend::DisplayFontDefaults{static_cast<double>(dpi)});
            std::vector<std::uint32_t> buffer(static_cast<std::size_t>(width) * height);
            platform::wayland_backend::PixmanCanvas canvas(
                buffer.data(), width, height, width * 4,
                platform::wayland_backend::PixelFormat::Xrgb8888, fonts);
            const auto draw = [&] { renderer.paint(canvas, state); };
            pixman.first = millisecondsOf(draw);
            std::vector<double> times;
            for (int run = 0; run < runs; ++run) {
                times.push_back(millisecondsOf(draw));
            }
            pixman.repaint = median(times);
        }
        print("first draw", dpi, xft.first, pixman.first);
        print("repaint (median)", dpi, xft.repaint, pixman.repaint);
    }
    XCloseDisplay(display);
    FcFini();
    return 0;
}
