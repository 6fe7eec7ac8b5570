// The embedded pictures, each decoded once and kept, at its address, for the life of the cache:
// what the renderer draws and what a back end uploads to its system.
#pragma once

#include "platform/drawing/form.h"
#include "platform/drawing/image.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <tuple>

namespace platform {

class PictureCache {
  public:
    // Where the bytes of a picture come from: the embedded files unless a test says otherwise.
    using Files = std::function<std::span<const std::uint8_t>(ImageId)>;

    explicit PictureCache(Files files = embeddedFile);

    // Decodes every picture the window draws (its pictures and its buttons' icons) before the
    // window is made, so that a broken one fails the load: RuntimeError 481 (invalid picture).
    void preload(const FormDescription& form);
    // The picture as the renderer asks for it: an icon's image of width x height (at 0 x 0, its
    // usual size: 48 for the window's icon, 32 for the others), the logo at its own size.
    // Null when there is no such picture or it does not decode: it is then drawn without it.
    const Image* get(ImageId id, int width, int height) noexcept;

  private:
    using Key = std::tuple<ImageId, int, int>;
    static Key keyFor(ImageId id, int width, int height);
    const Image& decode(const Key& key);

    Files files_;
    std::map<Key, std::optional<Image>> images_;
};

} // namespace platform
