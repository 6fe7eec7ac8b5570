#include "platform/drawing/picture_cache.h"

#include "platform/drawing/renderer.h"

#include <utility>

namespace platform {

PictureCache::PictureCache(Files files) : files_(std::move(files)) {}

PictureCache::Key PictureCache::keyFor(ImageId id, int width, int height) {
    if (id == ImageId::Logo) {
        return {id, 0, 0}; // a bitmap has one size
    }
    if (width == 0 || height == 0) {
        width = height = id == ImageId::WindowIcon ? 48 : 32;
    }
    return {id, width, height};
}

const Image& PictureCache::decode(const Key& key) {
    const auto [id, width, height] = key;
    const std::span<const std::uint8_t> file = files_(id);
    Image image = id == ImageId::Logo ? decodeBitmap(file) : decodeIcon(file, width, height);
    return *(images_[key] = std::move(image));
}

void PictureCache::preload(const FormDescription& form) {
    for (const ControlDescription& control : form.controls) {
        if (control.picture == ImageId::NoImage) {
            continue;
        }
        const int size = control.kind == ControlKind::Button ? ButtonIconSize : 0;
        const Key key = keyFor(control.picture, size, size);
        const auto found = images_.find(key);
        if (found == images_.end() || !found->second) {
            decode(key);
        }
    }
}

const Image* PictureCache::get(ImageId id, int width, int height) noexcept {
    if (id == ImageId::NoImage) {
        return nullptr;
    }
    const Key key = keyFor(id, width, height);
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

} // namespace platform
