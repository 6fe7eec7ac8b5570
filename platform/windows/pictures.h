// The embedded pictures, decoded once for the renderer.
#pragma once

#include "platform/image.h"

#include <map>
#include <optional>
#include <tuple>

namespace platform::windows {

class PictureCache {
  public:
    // Decodes now, so that a broken picture is an error of the caller (RuntimeError 481).
    void preload(ImageId id, int width, int height);
    // The picture as the renderer asks for it (0 x 0: a bitmap at its natural size), or
    // nullptr when it cannot be had.
    const Image* get(ImageId id, int width, int height) noexcept;

  private:
    using Key = std::tuple<ImageId, int, int>;
    const Image& decode(const Key& key);
    std::map<Key, std::optional<Image>> images_;
};

} // namespace platform::windows
