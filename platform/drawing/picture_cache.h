// The embedded pictures, each decoded once at each size it is drawn at and kept, at its
// address, for the life of the cache (or until clear): what the renderer draws and what a back
// end uploads to its system.
//
// A picture is drawn at 96 DPI from its file as stored, unchanged. At other sizes it is made
// from the sharpest source it needs: of the stored picture and its versions drawn at higher
// resolutions, the smallest that is at least as large as asked for (the largest there is when
// none is), resampled to the size asked for (resampled, image.h).
#pragma once

#include "platform/drawing/image.h"
#include "platform/form.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

namespace platform {

class PictureCache {
  public:
    // Where the bytes of a picture come from: the embedded files unless a test says otherwise.
    using Files = std::function<std::span<const std::uint8_t>(ImageId)>;
    // Its versions at higher resolutions (bitmap or PNG files).
    using SharperFiles = std::function<std::vector<std::span<const std::uint8_t>>(ImageId)>;

    explicit PictureCache(Files files = embeddedFile, SharperFiles sharper = embeddedSharperFiles);

    // Decodes every picture the window draws (its pictures and its buttons' icons) as stored,
    // before the window is made, so that a broken one fails the load: RuntimeError 481
    // (invalid picture).
    void preload(const FormDescription& form);
    // The picture at width x height (at 0 x 0, its usual size: 48 for the window's icon, 32 for
    // the other icons, the logo at its own size). Null when there is no such picture or it does
    // not decode: it is then drawn without it.
    const Image* get(ImageId id, int width, int height) noexcept;
    // Forgets every picture made; those handed out before are no longer valid.
    void clear() noexcept;

  private:
    using Key = std::tuple<ImageId, int, int>;
    static Key keyFor(ImageId id, int width, int height);
    const Image& decode(const Key& key);
    Image make(ImageId id, int width, int height) const;

    Files files_;
    SharperFiles sharper_;
    std::map<Key, std::optional<Image>> images_;
};

} // namespace platform
