#include "platform/linux/image_store.h"

#include <exception>
#include <utility>

namespace platform::linux_backend {

const Image* ImageStore::get(ImageId id, int width, int height) {
    if (id == ImageId{}) {
        return nullptr;
    }
    if (id != ImageId::Logo && width == 0) {
        width = height = id == ImageId::WindowIcon ? 48 : 32;
    }
    const auto key = std::make_tuple(static_cast<int>(id), width, height);
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        std::optional<Image> decoded;
        try {
            decoded = id == ImageId::Logo ? decodeBitmap(embeddedFile(id))
                                          : decodeIcon(embeddedFile(id), width, height);
        } catch (const std::exception&) {
            decoded.reset(); // drawn without the picture
        }
        it = cache_.emplace(key, std::move(decoded)).first;
    }
    return it->second ? &*it->second : nullptr;
}

} // namespace platform::linux_backend
