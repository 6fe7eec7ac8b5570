#include "platform/wayland/pointer_pictures.h"

#include <cstdlib>
#include <cstring>

#include <X11/Xcursor/Xcursor.h>

namespace platform::wayland_backend {

namespace {

constexpr int DefaultCursorSize = 24;

int cursorSize() {
    const char* asked = std::getenv("XCURSOR_SIZE");
    const int size = asked != nullptr ? std::atoi(asked) : 0;
    return size > 0 ? size : DefaultCursorSize;
}

} // namespace

const PointerPicture* PointerPictures::get(const std::string& name, int scale) {
    const auto key = std::make_pair(name, scale);
    if (const auto found = pictures_.find(key); found != pictures_.end()) {
        return found->second.get();
    }
    std::unique_ptr<PointerPicture> picture;
    // The theme's file only (libXcursor reads it without any display).
    if (XcursorImage* image = XcursorLibraryLoadImage(name.c_str(), std::getenv("XCURSOR_THEME"),
                                                      cursorSize() * scale);
        image != nullptr) {
        auto buffer = ShmBuffer::make(shm_, static_cast<int>(image->width),
                                      static_cast<int>(image->height), true);
        if (buffer) {
            // Xcursor's pixels are premultiplied ARGB words, as wl_shm's ARGB8888.
            std::memcpy(buffer->pixels(), image->pixels,
                        static_cast<std::size_t>(image->width) * image->height * 4);
            picture = std::make_unique<PointerPicture>(PointerPicture{
                std::move(buffer), static_cast<int>(image->xhot), static_cast<int>(image->yhot)});
        }
        XcursorImageDestroy(image);
    }
    return (pictures_[key] = std::move(picture)).get();
}

} // namespace platform::wayland_backend
