// A window's pixels in shared memory: ARGB rows the compositor reads, and whether it still
// holds them (a buffer is painted again only once the compositor has let go of it).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

struct wl_shm;
struct wl_buffer;

namespace platform::wayland_backend {

class ShmBuffer {
  public:
    // Null when the memory or the buffer cannot be made. Opaque pixels unless `alpha` (then
    // premultiplied ARGB).
    static std::unique_ptr<ShmBuffer> make(wl_shm* shm, int width, int height, bool alpha = false);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return buffer_; }
    std::uint32_t* pixels() const { return pixels_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return width_ * 4; }
    bool busy() const { return busy_; }
    // Attached and committed: the compositor holds it until it releases it.
    void markBusy() { busy_ = true; }
    // Called each time the compositor releases it.
    void whenReleased(std::function<void()> released) { released_ = std::move(released); }

  private:
    ShmBuffer() = default;
    static void onRelease(void* data, wl_buffer* buffer);

    wl_buffer* buffer_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
    std::size_t bytes_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool busy_ = false;
    std::function<void()> released_;
};

} // namespace platform::wayland_backend
