// libFuzzer's entry for the work-area reader: any _NET_WORKAREA, _NET_CURRENT_DESKTOP,
// _NET_FRAME_EXTENTS and monitors another program gives are read in range, and the window's
// place computed from them (fit, centre, kept inside) never overflows.
//
// The input: one byte of how many work-area items follow (each four bytes, handed over as Xlib
// does, a long sign-extended from 32 bits), one of how many current-desktop items, four
// frame-extent items, then monitors of four 32-bit ints each to the end.
#include "platform/drawing/renderer.h"
#include "platform/drawing/window_fit.h"
#include "platform/x11/window_manager_hints.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool left(std::size_t bytes) const { return size_ - at_ >= bytes; }
    std::uint8_t byte() { return left(1) ? data_[at_++] : 0; }
    std::int32_t int32() {
        std::int32_t value = 0;
        if (left(4)) {
            std::memcpy(&value, data_ + at_, 4);
            at_ += 4;
        }
        return value;
    }
    std::vector<long> items(std::size_t count) {
        std::vector<long> result;
        for (std::size_t i = 0; i < count && left(4); ++i) {
            result.push_back(static_cast<long>(int32()));
        }
        return result;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform;
    using namespace platform::linux_backend;
    Input input(data, size);
    const std::size_t workCount = input.byte();
    const std::size_t desktopCount = input.byte() % 3;
    const std::vector<long> workAreas = input.items(workCount);
    const std::vector<long> desktop = input.items(desktopCount);
    const std::vector<long> extents = input.items(4);
    std::vector<PixelRect> monitors;
    while (input.left(16)) {
        monitors.push_back(PixelRect{input.int32(), input.int32(), input.int32(), input.int32()});
    }

    const PixelRect screen{0, 0, 1920, 1080};
    std::vector<PixelRect> cut = cutToScreen(monitors, screen);
    for (const PixelRect& monitor : cut) {
        check(!monitor.empty() && monitor.x >= 0 && monitor.y >= 0 &&
              monitor.right() <= screen.width && monitor.bottom() <= screen.height);
    }
    if (cut.empty()) {
        cut.push_back(screen);
    }
    PixelRect workArea = cut.front();
    if (const auto announced = currentWorkArea(workAreas, desktop)) {
        check(announced->x >= 0 && announced->y >= 0 && announced->width > 0 &&
              announced->height > 0 && announced->right() <= 65534 && announced->bottom() <= 65534);
        if (const PixelRect inside = intersect(workArea, *announced); !inside.empty()) {
            workArea = inside;
        }
    }
    const FrameExtents frame = frameExtentsFrom(extents).value_or(FrameExtents{});
    check(frame.left >= 0 && frame.right >= 0 && frame.top >= 0 && frame.bottom >= 0);

    // The window's place as the X back end computes it, from the design's size (in twips).
    const int dpi = fittingDpi(11070, 8175, 96, frame, workArea);
    const PixelRect outer = outerSize(twipsToPixels(11070, dpi), twipsToPixels(8175, dpi), frame);
    const PixelRect centred = centredIn(workArea, outer.width, outer.height);
    const PixelRect kept = keptInside(
        PixelRect{centred.x - frame.left, centred.y - frame.top, outer.width, outer.height},
        workArea);
    (void)kept.right();
    (void)kept.bottom();
    return 0;
}
