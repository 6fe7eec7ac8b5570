// The pictures the renderer asks for, each decoded once and kept for the life of the store.
#pragma once

#include "platform/form.h"
#include "platform/image.h"

#include <map>
#include <optional>
#include <tuple>

namespace platform::linux_backend {

class ImageStore {
  public:
    // Null when there is no such picture (or it does not decode): the control is then drawn
    // without it. An icon asked for at 0 x 0 comes at its usual size.
    const Image* get(ImageId id, int width, int height);

  private:
    std::map<std::tuple<int, int, int>, std::optional<Image>> cache_;
};

} // namespace platform::linux_backend
