// The baseline of the start-up benchmark: a bare Xlib+Xft program that opens a window of the
// same size, centred, and draws the same text runs in the same fonts, nothing else.
#include "platform/form.h"
#include "platform/runtime.h"
#include "platform/testing/scripted_backend.h"
#include "platform/text.h"
#include "ui/QuadroBasePravel.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* fontFamily(platform::TextView family) {
    if (family == u"Arial") {
        return "Liberation Sans";
    }
    if (family == u"Elephant") {
        return PRAVELON_BENCH_DISPLAY_SERIF;
    }
    return "Liberation Serif";
}

constexpr int TwipsPerPixel = 15;

struct Run {
    XftFont* font;
    std::string utf8;
    int x;
    int y;
};

} // namespace

// The notes exactly as the window's activation composes them.
std::string generalNotes() {
    platform::testing::ScriptedBackend recorder;
    platform::loadForm(QuadroBasePravel);
    recorder.activate();
    return platform::toUtf8(recorder.caption(u"ScrittaNoteGenerali").value_or(u""));
}

int main() {
    const std::string notes = generalNotes();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("bare_xft_window: no display\n", stderr);
        return 1;
    }
    const int screen = DefaultScreen(display);
    const int width = QuadroBasePravel.clientWidth / TwipsPerPixel;
    const int height = QuadroBasePravel.clientHeight / TwipsPerPixel;
    const int x = (DisplayWidth(display, screen) - width) / 2;
    const int y = (DisplayHeight(display, screen) - height) / 2;
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y,
                                              static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, 0, 0xC0C0C0);
    XSelectInput(display, window, ExposureMask);
    Visual* visual = DefaultVisual(display, screen);
    const Colormap colormap = DefaultColormap(display, screen);
    XftDraw* draw = XftDrawCreate(display, window, visual, colormap);
    XftColor black;
    XftColorAllocName(display, visual, colormap, "black", &black);

    std::vector<Run> runs;
    GC lightBox = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, lightBox, 0xE0E0E0);
    XRectangle notesBox{};
    for (std::size_t i = 0; i < QuadroBasePravel.controls.size(); ++i) {
        const auto& control = QuadroBasePravel.controls[i];
        const bool isNotes = control.name == u"ScrittaNoteGenerali";
        if (control.caption.empty() && !isNotes) {
            continue;
        }
        const std::string pattern =
            std::string(fontFamily(control.font.family)) + ":pixelsize=" +
            std::to_string(control.font.pointsTimes10000 * 96 / 72 / 10000) +
            (control.font.weight >= 700 ? ":bold" : "") + (control.font.italic ? ":italic" : "");
        XftFont* font = XftFontOpenName(display, screen, pattern.c_str());
        int left = control.rect.left;
        int rectTop = control.rect.top;
        if (control.container != platform::NoContainer) {
            left += QuadroBasePravel.controls[static_cast<std::size_t>(control.container)].rect.left;
            rectTop += QuadroBasePravel.controls[static_cast<std::size_t>(control.container)].rect.top;
        }
        const int rectX = left / TwipsPerPixel;
        const int rectY = rectTop / TwipsPerPixel;
        if (isNotes) {
            notesBox = {static_cast<short>(rectX), static_cast<short>(rectY),
                        static_cast<unsigned short>(control.rect.width / TwipsPerPixel),
                        static_cast<unsigned short>(control.rect.height / TwipsPerPixel)};
        }
        const std::string text = isNotes ? notes : platform::toUtf8(control.caption);
        int top = rectY + 2;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\r', start), text.size());
            runs.push_back({font, text.substr(start, end - start), rectX + 2, top + font->ascent});
            top += font->ascent + font->descent;
            start = end + 1;
        }
    }

    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose && event.xexpose.count == 0) {
            XFillRectangles(display, window, lightBox, &notesBox, 1);
            for (const Run& run : runs) {
                XftDrawStringUtf8(draw, &black, run.font, run.x, run.y,
                                  reinterpret_cast<const FcChar8*>(run.utf8.data()),
                                  static_cast<int>(run.utf8.size()));
            }
            XFlush(display);
        }
    }
}
