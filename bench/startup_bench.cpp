// Start-up benchmark: how long from starting a program until its window shows the general
// notes, the processor time it took for that, and its peak memory, for the real program beside
// a bare baseline. Runs them alternately on the display in DISPLAY and prints each and their
// ratio. Other builds of the program given after the baseline are run in the same rounds and
// compared with the same baseline, so that figures taken on a busy machine can be set side by
// side.
//
//   startup_bench RUNS "PROGRAM [ARGS]" "BASELINE [ARGS]" ["OTHER PROGRAM [ARGS]"...]
//
// Each command's first run finds where its notes box is (the largest area of the box's light
// grey, (224,224,224)); the timed runs then watch that box until text shows in it.
#include "started_program.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace bench;

using Clock = std::chrono::steady_clock;

struct Box {
    int x = 0;
    int y = 0;
};

struct Sample {
    double milliseconds;
    // User and system time of the started process until it was stopped (with the children it
    // waited for; not a server it uses, such as the X server or the Wine server).
    double cpuMilliseconds;
    long peakKilobytes;
};

// True once the notes box is on screen with text in it.
bool notesShown(Display* display, Box box) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), box.x, box.y, NotesWidth,
                              NotesHeight, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    long light = 0, dark = 0;
    for (int y = 0; y < NotesHeight; y += 2) {
        for (int x = 0; x < NotesWidth; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            light += isBoxGrey(pixel) ? 1 : 0;
            dark += isDark(pixel) ? 1 : 0;
        }
    }
    XDestroyImage(image);
    return light * 10 > (NotesHeight / 2) * NotesWidth * 4 && dark > 200;
}

// The notes box is the bottom of the light-grey area (the heading box above it has the same
// colour and width).
bool locate(Display* display, Box& box) {
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    int left = width, bottom = -1;
    for (int y = 0; y < height; ++y) {
        int run = 0;
        for (int x = 0; x < width; ++x) {
            run = isBoxGrey(XGetPixel(image, x, y)) ? run + 1 : 0;
            if (run == 300) {
                left = std::min(left, x - 299);
                bottom = y;
            }
        }
    }
    XDestroyImage(image);
    // A started process's peak memory counts the pages this one had when it forked: the copy of
    // the screen goes back to the system now.
    malloc_trim(0);
    if (bottom < 0) {
        return false;
    }
    box = {left, bottom + 1 - NotesHeight + 2};
    return true;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "startup_bench: %s\n", what.c_str());
    std::exit(1);
}

Box findBox(Display* display, const std::vector<std::string>& command) {
    const pid_t child = start(command);
    Box box;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    bool found = false;
    while (!found && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        found = locate(display, box) && notesShown(display, box);
    }
    stop(child);
    if (!found) {
        fail(command[0] + ": no notes box on screen within 60 s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return box;
}

Sample runOnce(Display* display, const std::vector<std::string>& command, Box box) {
    const auto started = Clock::now();
    const pid_t child = start(command);
    const auto deadline = started + std::chrono::seconds(60);
    bool shown = false;
    while (!(shown = notesShown(display, box)) && Clock::now() < deadline) {
        // A short pause between looks, so that watching does not crowd the server.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            fail(command[0] + " ended before showing its window");
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    const Usage usage = stop(child);
    if (!shown) {
        fail(command[0] + " did not show the notes within 60 s");
    }
    // Let the server take the window down before the next run looks at the screen.
    while (notesShown(display, box)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {ms, usage.cpuMilliseconds, usage.peakKilobytes};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s RUNS \"PROGRAM [ARGS]\" \"BASELINE [ARGS]\" "
                     "[\"OTHER PROGRAM [ARGS]\"...]\n",
                     argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        fail("no display");
    }
    // The program, the baseline, then any other builds of the program.
    std::vector<std::vector<std::string>> commands;
    for (int i = 2; i < argc; ++i) {
        commands.push_back(words(argv[i]));
    }
    // The first run of each also warms the caches (fonts, files, a Wine server).
    std::vector<Box> boxes;
    for (const auto& command : commands) {
        boxes.push_back(findBox(display, command));
    }
    std::vector<std::vector<double>> ms(commands.size()), cpu(commands.size());
    std::vector<long> kb(commands.size(), 0);
    for (int i = 0; i < runs; ++i) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            const Sample sample = runOnce(display, commands[c], boxes[c]);
            ms[c].push_back(sample.milliseconds);
            cpu[c].push_back(sample.cpuMilliseconds);
            kb[c] = std::max(kb[c], sample.peakKilobytes);
        }
    }
    auto print = [&](std::size_t c, const char* name) {
        const double m = median(ms[c]), bm = median(ms[1]);
        const double p = median(cpu[c]), bp = median(cpu[1]);
        std::printf("start to notes on screen (median): %s %.1f ms, baseline %.1f ms, ratio %.2f\n",
                    name, m, bm, m / bm);
        std::printf("processor time to the notes (median): %s %.1f ms, baseline %.1f ms, "
                    "ratio %.2f\n",
                    name, p, bp, p / bp);
        std::printf("peak memory (max RSS of the started process): %s %ld KiB, baseline %ld KiB, "
                    "ratio %.2f\n",
                    name, kb[c], kb[1], static_cast<double>(kb[c]) / static_cast<double>(kb[1]));
    };
    std::printf("%d runs each, alternating\n", runs);
    print(0, "program");
    for (std::size_t c = 2; c < commands.size(); ++c) {
        print(c, argv[c + 2]);
    }
    return 0;
}
