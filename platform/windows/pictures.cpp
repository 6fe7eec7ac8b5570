#include "platform/windows/pictures.h"

#include "platform/runtime_error.h"

namespace platform::windows {

const Image& PictureCache::decode(const Key& key) {
    const auto [id, width, height] = key;
    const auto file = embeddedFile(id);
    Image image = width == 0 ? decodeBitmap(file) : decodeIcon(file, width, height);
    return *(images_[key] = std::move(image));
}

void PictureCache::preload(ImageId id, int width, int height) {
    const Key key{id, width, height};
    if (!images_.contains(key)) {
        decode(key);
    }
}

const Image* PictureCache::get(ImageId id, int width, int height) noexcept {
    const Key key{id, width, height};
    const auto found = images_.find(key);
    if (found != images_.end()) {
        return found->second ? &*found->second : nullptr;
    }
    try {
        return &decode(key);
    } catch (...) {
        images_[key] = std::nullopt; // drawn without it, and not tried again
        return nullptr;
    }
}

} // namespace platform::windows
