// The Linux baseline of the start-up benchmark: a bare Xlib+Xft program that opens a window of
// the same size, centred, and draws the same text runs in the same fonts, nothing else.
#include "bench/text_runs.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <map>
#include <string>

int main() {
    const bench::BaselineLayout layout = bench::mainWindowTextRuns();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("bare_xft_window: no display\n", stderr);
        return 1;
    }
    const int screen = DefaultScreen(display);
    const int x = (DisplayWidth(display, screen) - layout.clientWidth) / 2;
    const int y = (DisplayHeight(display, screen) - layout.clientHeight) / 2;
    const Window window = XCreateSimpleWindow(
        display, RootWindow(display, screen), x, y, static_cast<unsigned>(layout.clientWidth),
        static_cast<unsigned>(layout.clientHeight), 0, 0, 0xC0C0C0);
    XSelectInput(display, window, ExposureMask);
    Visual* visual = DefaultVisual(display, screen);
    const Colormap colormap = DefaultColormap(display, screen);
    XftDraw* draw = XftDrawCreate(display, window, visual, colormap);
    XftColor black;
    XftColorAllocName(display, visual, colormap, "black", &black);
    GC lightBox = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, lightBox, 0xE0E0E0);

    std::map<std::string, XftFont*> fonts;
    auto fontFor = [&](const bench::TextRun& run) {
        const std::string pattern = std::string(bench::substituteFamily(run.font->family)) +
                                    ":pixelsize=" + std::to_string(run.pixelSize) +
                                    (run.font->weight >= 700 ? ":bold" : "") +
                                    (run.font->italic ? ":italic" : "");
        XftFont*& font = fonts[pattern];
        if (font == nullptr) {
            font = XftFontOpenName(display, screen, pattern.c_str());
        }
        return font;
    };

    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose && event.xexpose.count == 0) {
            XFillRectangle(display, window, lightBox, layout.notesX, layout.notesY,
                           static_cast<unsigned>(layout.notesWidth),
                           static_cast<unsigned>(layout.notesHeight));
            for (const bench::TextRun& run : layout.runs) {
                XftFont* font = fontFor(run);
                const int baseline =
                    run.top + run.lineIndex * (font->ascent + font->descent) + font->ascent;
                XftDrawStringUtf8(draw, &black, font, run.x, baseline,
                                  reinterpret_cast<const FcChar8*>(run.utf8.data()),
                                  static_cast<int>(run.utf8.size()));
            }
            XFlush(display);
        }
    }
}
