// The pointer's pictures from the cursor theme (XCURSOR_THEME, else the default one, at
// XCURSOR_SIZE, else 24, times the scale), each read from its own file at its first use:
// the first image of the theme's cursor, as the X back end shows it while the program works
// between two waits. (Loading the whole theme, as libwayland-cursor does, read all of its
// cursors: some 17 ms on the pointer's first entry.)
#pragma once

#include "platform/wayland/shm_buffer.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

struct wl_shm;

namespace platform::wayland_backend {

struct PointerPicture {
    std::unique_ptr<ShmBuffer> buffer; // premultiplied ARGB
    int hotspotX = 0;                  // in the picture's pixels
    int hotspotY = 0;
};

class PointerPictures {
  public:
    explicit PointerPictures(wl_shm* shm) : shm_(shm) {}

    // The cursor of that name at the scale; null when the theme has none.
    const PointerPicture* get(const std::string& name, int scale);

  private:
    wl_shm* shm_;
    std::map<std::pair<std::string, int>, std::unique_ptr<PointerPicture>> pictures_;
};

} // namespace platform::wayland_backend
