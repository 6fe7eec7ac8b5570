// Start-up benchmark on a Wayland compositor (a wlroots one: sway): how long from starting a
// program until its window shows the general notes, and the processor time it took, watched
// through the compositor's screen copy. The same measure as startup_bench's on X: the first run
// finds the notes box (the lowest wide run of the box's light grey), the timed runs then copy
// that box until text shows in it. The commands run alternately, in the same rounds; each after
// the first is also given as the first's ratio to it (such as the program on this compositor's
// X server, with the program as a Wayland client first).
//
//   wayland_startup_bench RUNS "PROGRAM [ARGS]" ["OTHER PROGRAM [ARGS]"...]
#include "started_program.h"

#include "wlr-screencopy-client-protocol.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wayland-client.h>

namespace {

using namespace bench;

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "wayland_startup_bench: %s\n", what.c_str());
    std::exit(1);
}

struct Compositor {
    wl_display* display = nullptr;
    wl_shm* shm = nullptr;
    wl_output* output = nullptr;
    zwlr_screencopy_manager_v1* copies = nullptr;
    int width = 0; // the output's current mode (the benchmark's output has scale 1)
    int height = 0;
};

void onGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                std::int32_t, const char*, const char*, std::int32_t) {}
void onMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
            std::int32_t) {
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        static_cast<Compositor*>(data)->width = width;
        static_cast<Compositor*>(data)->height = height;
    }
}
// Bound at version 1: only the geometry and the modes come.
const wl_output_listener outputListener{onGeometry, onMode, nullptr, nullptr, nullptr, nullptr};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
    auto* c = static_cast<Compositor*>(data);
    if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        c->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && c->output == nullptr) {
        c->output =
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
        wl_output_add_listener(c->output, &outputListener, c);
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
        c->copies = static_cast<zwlr_screencopy_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1));
    }
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener{onGlobal, onGlobalRemove};

// One copy of a part of the output, as 32-bit pixels (XRGB or ARGB, the colour in the low
// three bytes).
struct Copy {
    wl_shm* shm = nullptr;
    wl_buffer* buffer = nullptr;
    void* memory = nullptr;
    std::size_t size = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool done = false;
    bool failed = false;

    std::uint32_t at(int x, int y) const {
        return static_cast<const std::uint32_t*>(memory)[y * (stride / 4) + x];
    }
    ~Copy() {
        if (buffer != nullptr) {
            wl_buffer_destroy(buffer);
        }
        if (memory != nullptr) {
            munmap(memory, size);
        }
    }
};

void onBuffer(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t format,
              std::uint32_t width, std::uint32_t height, std::uint32_t stride) {
    auto* copy = static_cast<Copy*>(data);
    copy->width = static_cast<int>(width);
    copy->height = static_cast<int>(height);
    copy->stride = static_cast<int>(stride);
    copy->size = static_cast<std::size_t>(stride) * height;
    const int fd = memfd_create("bench-copy", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(copy->size)) != 0) {
        fail("no memory for a screen copy");
    }
    copy->memory = mmap(nullptr, copy->size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    wl_shm_pool* pool = wl_shm_create_pool(copy->shm, fd, static_cast<std::int32_t>(copy->size));
    copy->buffer =
        wl_shm_pool_create_buffer(pool, 0, copy->width, copy->height, copy->stride, format);
    wl_shm_pool_destroy(pool);
    close(fd);
    zwlr_screencopy_frame_v1_copy(frame, copy->buffer);
}
void onFlags(void*, zwlr_screencopy_frame_v1*, std::uint32_t) {}
void onReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
    static_cast<Copy*>(data)->done = true;
}
void onFailed(void* data, zwlr_screencopy_frame_v1*) {
    auto* copy = static_cast<Copy*>(data);
    copy->done = true;
    copy->failed = true;
}
const zwlr_screencopy_frame_v1_listener frameListener{onBuffer, onFlags, onReady, onFailed};

// The part of the output (in its logical units) as it is on the next frame the compositor
// makes.
bool grab(Compositor& c, int x, int y, int width, int height, Copy& copy) {
    copy.shm = c.shm;
    zwlr_screencopy_frame_v1* frame = zwlr_screencopy_manager_v1_capture_output_region(
        c.copies, 0, c.output, x, y, width, height);
    zwlr_screencopy_frame_v1_add_listener(frame, &frameListener, &copy);
    while (!copy.done) {
        if (wl_display_dispatch(c.display) < 0) {
            fail("the compositor went away");
        }
    }
    zwlr_screencopy_frame_v1_destroy(frame);
    return !copy.failed;
}

struct Box {
    int x = 0;
    int y = 0;
};

bool notesShown(Compositor& c, Box box) {
    Copy copy;
    if (!grab(c, box.x, box.y, NotesWidth, NotesHeight, copy)) {
        return false;
    }
    long light = 0, dark = 0;
    for (int y = 0; y < copy.height; y += 2) {
        for (int x = 0; x < copy.width; ++x) {
            light += isBoxGrey(copy.at(x, y)) ? 1 : 0;
            dark += isDark(copy.at(x, y)) ? 1 : 0;
        }
    }
    return light * 10 > (copy.height / 2) * copy.width * 4 && dark > 200;
}

bool locate(Compositor& c, int outputWidth, int outputHeight, Box& box) {
    Copy copy;
    if (!grab(c, 0, 0, outputWidth, outputHeight, copy)) {
        return false;
    }
    int left = copy.width, bottom = -1;
    for (int y = 0; y < copy.height; ++y) {
        int run = 0;
        for (int x = 0; x < copy.width; ++x) {
            run = isBoxGrey(copy.at(x, y)) ? run + 1 : 0;
            if (run == 300) {
                left = std::min(left, x - 299);
                bottom = y;
            }
        }
    }
    if (bottom < 0) {
        return false;
    }
    box = {left, bottom + 1 - NotesHeight + 2};
    return true;
}

struct Sample {
    double milliseconds;
    double cpuMilliseconds;
};

Sample runOnce(Compositor& c, const std::vector<std::string>& command, Box box) {
    const auto started = Clock::now();
    const pid_t child = start(command);
    const auto deadline = started + std::chrono::seconds(60);
    bool shown = false;
    while (!(shown = notesShown(c, box)) && Clock::now() < deadline) {
        // A short pause between looks, as startup_bench makes, so that watching does not
        // crowd the compositor.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            fail(command[0] + " ended before showing its window");
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    const double cpu = stop(child).cpuMilliseconds;
    if (!shown) {
        fail(command[0] + " did not show the notes within 60 s");
    }
    // The compositor takes the window down before the next run looks.
    while (notesShown(c, box)) {
    }
    return {ms, cpu};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: wayland_startup_bench RUNS \"PROGRAM [ARGS]\"...\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    Compositor c;
    c.display = wl_display_connect(nullptr);
    if (c.display == nullptr) {
        fail("no Wayland compositor (WAYLAND_DISPLAY)");
    }
    wl_registry* registry = wl_display_get_registry(c.display);
    wl_registry_add_listener(registry, &registryListener, &c);
    wl_display_roundtrip(c.display);
    wl_display_roundtrip(c.display); // the output's mode
    if (c.shm == nullptr || c.output == nullptr || c.copies == nullptr) {
        fail("the compositor offers no screen copy (a wlroots compositor such as sway does)");
    }

    std::vector<std::vector<std::string>> commands;
    std::vector<Box> boxes;
    for (int i = 2; i < argc; ++i) {
        commands.push_back(words(argv[i]));
        const pid_t child = start(commands.back());
        Box box;
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        bool found = false;
        while (!found && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            found = locate(c, c.width, c.height, box) && notesShown(c, box);
        }
        stop(child);
        if (!found) {
            fail(commands.back()[0] + ": no notes box on the output within 60 s");
        }
        while (notesShown(c, box)) {
        }
        boxes.push_back(box);
    }

    std::vector<std::vector<Sample>> samples(commands.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < commands.size(); ++i) {
            samples[i].push_back(runOnce(c, commands[i], boxes[i]));
        }
    }
    std::vector<double> wallMedians, cpuMedians;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        std::vector<double> wall, cpu;
        for (const Sample& s : samples[i]) {
            wall.push_back(s.milliseconds);
            cpu.push_back(s.cpuMilliseconds);
        }
        wallMedians.push_back(median(wall));
        cpuMedians.push_back(median(cpu));
        std::printf("%s: start to notes on screen %.1f ms, processor time %.1f ms (median of %d)\n",
                    argv[2 + i], wallMedians.back(), cpuMedians.back(), runs);
    }
    for (std::size_t i = 1; i < commands.size(); ++i) {
        std::printf("ratio of the first to %s: start to notes %.2f, processor time %.2f\n",
                    argv[2 + i], wallMedians[0] / wallMedians[i], cpuMedians[0] / cpuMedians[i]);
    }
    wl_display_disconnect(c.display);
    return 0;
}
