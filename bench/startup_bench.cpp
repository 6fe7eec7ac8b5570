// Start-up benchmark: how long from starting a program until its window shows the general
// notes, and its peak memory, for the real program beside the bare Xlib+Xft baseline. Runs the
// two alternately on the display in DISPLAY, prints both and their ratio.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The general-notes box of the window at 96 DPI, in client pixels.
constexpr int NotesX = 94, NotesY = 276, NotesWidth = 545, NotesHeight = 158;
constexpr int ClientWidth = 738, ClientHeight = 545;

struct Sample {
    double milliseconds;
    long peakKilobytes;
};

// True once the notes box is on screen with text in it.
bool notesShown(Display* display, int originX, int originY) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), originX + NotesX,
                              originY + NotesY, NotesWidth, NotesHeight, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    long light = 0;
    long dark = 0;
    for (int y = 0; y < NotesHeight; y += 2) {
        for (int x = 0; x < NotesWidth; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            if (r > 214 && r < 234 && g > 214 && g < 234 && b > 214 && b < 234) {
                ++light;
            } else if (r < 96 && g < 96 && b < 96) {
                ++dark;
            }
        }
    }
    XDestroyImage(image);
    const long total = (NotesHeight / 2) * NotesWidth;
    return light * 10 > total * 4 && dark > 200;
}

Sample runOnce(Display* display, const std::vector<std::string>& command) {
    const int screen = DefaultScreen(display);
    const int originX = (DisplayWidth(display, screen) - ClientWidth) / 2;
    const int originY = (DisplayHeight(display, screen) - ClientHeight) / 2;
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const auto& a : command) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    const auto deadline = start + std::chrono::seconds(30);
    bool shown = false;
    while (!(shown = notesShown(display, originX, originY)) && Clock::now() < deadline) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "%s ended before showing its window\n", command[0].c_str());
            std::exit(1);
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!shown) {
        std::fprintf(stderr, "%s did not show the notes within 30 s\n", command[0].c_str());
        std::exit(1);
    }
    // Let the server take the window down before the next run looks at the screen.
    while (notesShown(display, originX, originY)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {ms, usage.ru_maxrss};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM BASELINE\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("startup_bench: no display\n", stderr);
        return 1;
    }
    const std::vector<std::string> program = {argv[2]};
    const std::vector<std::string> baseline = {argv[3]};
    std::vector<double> programMs, baselineMs;
    long programKb = 0, baselineKb = 0;
    runOnce(display, program); // warm the font and file caches for both
    runOnce(display, baseline);
    for (int i = 0; i < runs; ++i) {
        const Sample p = runOnce(display, program);
        const Sample b = runOnce(display, baseline);
        programMs.push_back(p.milliseconds);
        baselineMs.push_back(b.milliseconds);
        programKb = std::max(programKb, p.peakKilobytes);
        baselineKb = std::max(baselineKb, b.peakKilobytes);
    }
    const double pm = median(programMs), bm = median(baselineMs);
    std::printf("runs: %d each, alternating\n", runs);
    std::printf("start to notes on screen (median): pravelon %.1f ms, bare Xlib+Xft %.1f ms, ratio %.2f\n",
                pm, bm, pm / bm);
    std::printf("peak memory (max RSS): pravelon %ld KiB, bare Xlib+Xft %ld KiB, ratio %.2f\n",
                programKb, baselineKb, static_cast<double>(programKb) / static_cast<double>(baselineKb));
    return 0;
}
