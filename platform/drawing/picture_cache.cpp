#include "platform/drawing/picture_cache.h"

#include "platform/drawing/renderer.h"
#include "platform/runtime/runtime_error.h"

#include <cstdint>
#include <utility>

namespace platform {

namespace {

// A picture there is to make others from: its size, and how to decode it.
struct Source {
    PixelSize size;
    std::function<Image()> decode;
};

std::int64_t area(PixelSize size) {
    return std::int64_t{size.width} * size.height;
}

// The smallest source at least as large as asked for both ways; the largest when none is.
const Source& sharpestNeeded(const std::vector<Source>& sources, int width, int height) {
    const Source* best = nullptr;
    for (const Source& source : sources) {
        if (source.size.width >= width && source.size.height >= height &&
            (best == nullptr || area(source.size) < area(best->size))) {
            best = &source;
        }
    }
    if (best != nullptr) {
        return *best;
    }
    best = &sources.front();
    for (const Source& source : sources) {
        if (area(source.size) > area(best->size)) {
            best = &source;
        }
    }
    return *best;
}

} // namespace

PictureCache::PictureCache(Files files, SharperFiles sharper)
    : files_(std::move(files)), sharper_(std::move(sharper)) {}

PictureCache::Key PictureCache::keyFor(ImageId id, int width, int height) {
    if (width <= 0 || height <= 0) {
        if (id == ImageId::Logo) {
            return {id, 0, 0}; // the bitmap's own size
        }
        width = height = id == ImageId::WindowIcon ? 48 : 32;
    }
    return {id, width, height};
}

Image PictureCache::make(ImageId id, int width, int height) const {
    const std::span<const std::uint8_t> file = files_(id);
    std::vector<Source> sources;
    if (id == ImageId::Logo) {
        Image stored = decodeBitmap(file);
        if (width == 0 || (stored.width == width && stored.height == height)) {
            return stored;
        }
        const PixelSize size{stored.width, stored.height};
        sources.push_back({size, [stored = std::move(stored)] { return stored; }});
    } else {
        const std::vector<PixelSize> sizes = iconSizes(file);
        for (const PixelSize size : sizes) {
            if (size.width == width && size.height == height) {
                return decodeIcon(file, width, height);
            }
        }
        for (const PixelSize size : sizes) {
            sources.push_back(
                {size, [file, size] { return decodeIcon(file, size.width, size.height); }});
        }
    }
    if (sharper_) {
        for (const std::span<const std::uint8_t> sharper : sharper_(id)) {
            sources.push_back(
                {pictureFileSize(sharper), [sharper] { return decodePictureFile(sharper); }});
        }
    }
    if (sources.empty()) {
        throw RuntimeError(error_number::InvalidPicture);
    }
    const Source& source = sharpestNeeded(sources, width, height);
    Image decoded = source.decode();
    if (decoded.width == width && decoded.height == height) {
        return decoded; // a sharper version at just the size asked for
    }
    return resampled(decoded, width, height);
}

const Image& PictureCache::decode(const Key& key) {
    const auto [id, width, height] = key;
    return *(images_[key] = make(id, width, height));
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
            // As stored: the sharper versions do not stand in for a broken file.
            const auto [id, width, height] = key;
            const std::span<const std::uint8_t> file = files_(id);
            try {
                images_[key] =
                    id == ImageId::Logo ? decodeBitmap(file) : decodeIcon(file, width, height);
            } catch (...) {
                images_[key] = std::nullopt; // drawn without it
                throw;
            }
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
    // A bitmap asked for at the size it has is the one decoded at its own size.
    if (const auto natural = images_.find({id, 0, 0});
        natural != images_.end() && natural->second && natural->second->width == width &&
        natural->second->height == height) {
        return &*natural->second;
    }
    try {
        return &decode(key);
    } catch (...) {
        images_[key] = std::nullopt; // drawn without it, and not tried again
        return nullptr;
    }
}

void PictureCache::clear() noexcept {
    images_.clear();
}

} // namespace platform
