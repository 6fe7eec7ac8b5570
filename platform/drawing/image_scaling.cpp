// Resampling a picture to the size a DPI asks for, one direction at a time, on colours
// weighted by their alpha.
#include "platform/drawing/image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace platform {

namespace {

// The source pixels that make one target pixel, and how much each counts (the weights add up
// to one).
struct Tap {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Tap> tapsFor(int sourceLength, int targetLength) {
    std::vector<Tap> taps(static_cast<std::size_t>(targetLength));
    const double step = static_cast<double>(sourceLength) / targetLength;
    for (int target = 0; target < targetLength; ++target) {
        Tap& tap = taps[static_cast<std::size_t>(target)];
        if (step > 1.0) {
            // Smaller: the share of each source pixel in the span the target pixel covers.
            const double from = target * step;
            const double to = from + step;
            tap.first = static_cast<int>(std::floor(from));
            const int last = std::min(sourceLength - 1, static_cast<int>(std::ceil(to)) - 1);
            for (int source = tap.first; source <= last; ++source) {
                const double share = std::min(to, source + 1.0) - std::max(from, double(source));
                tap.weights.push_back(static_cast<float>(std::max(0.0, share) / step));
            }
        } else {
            // Larger (or the same): between the two source pixels whose centres are around it.
            const double centre = (target + 0.5) * step - 0.5;
            const int left = static_cast<int>(std::floor(centre));
            const double right = centre - left;
            tap.first = std::clamp(left, 0, sourceLength - 1);
            const int second = std::clamp(left + 1, 0, sourceLength - 1);
            if (second == tap.first) {
                tap.weights = {1.0f};
            } else {
                tap.weights = {static_cast<float>(1.0 - right), static_cast<float>(right)};
            }
        }
    }
    return taps;
}

using Premultiplied = std::array<float, 4>; // alpha, and red, green, blue times alpha

Premultiplied premultiplied(std::uint32_t pixel) {
    const float alpha = static_cast<float>(pixel >> 24) / 255.0f;
    return {alpha, static_cast<float>(pixel >> 16 & 0xFF) * alpha,
            static_cast<float>(pixel >> 8 & 0xFF) * alpha,
            static_cast<float>(pixel & 0xFF) * alpha};
}

std::uint32_t straight(const Premultiplied& value) {
    const float alpha = std::clamp(value[0], 0.0f, 1.0f);
    const auto alphaByte = static_cast<std::uint32_t>(std::lround(alpha * 255.0f));
    if (alphaByte == 0) {
        return 0;
    }
    auto channel = [alpha](float premultipliedValue) {
        return static_cast<std::uint32_t>(
            std::clamp(std::lround(premultipliedValue / alpha), 0L, 255L));
    };
    return alphaByte << 24 | channel(value[1]) << 16 | channel(value[2]) << 8 | channel(value[3]);
}

} // namespace

Image resampled(const Image& source, int width, int height) {
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) {
        return Image{std::max(0, width), std::max(0, height), {}};
    }
    if (width == source.width && height == source.height) {
        return source;
    }
    const auto sourceWidth = static_cast<std::size_t>(source.width);
    const auto targetWidth = static_cast<std::size_t>(width);
    // Across first, into rows of the target's width, then down.
    const std::vector<Tap> across = tapsFor(source.width, width);
    std::vector<Premultiplied> rows(targetWidth * static_cast<std::size_t>(source.height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(source.height); ++y) {
        const std::uint32_t* row = source.pixels.data() + y * sourceWidth;
        for (std::size_t x = 0; x < targetWidth; ++x) {
            Premultiplied sum{};
            const Tap& tap = across[x];
            for (std::size_t i = 0; i < tap.weights.size(); ++i) {
                const Premultiplied value =
                    premultiplied(row[static_cast<std::size_t>(tap.first) + i]);
                for (std::size_t c = 0; c < 4; ++c) {
                    sum[c] += value[c] * tap.weights[i];
                }
            }
            rows[y * targetWidth + x] = sum;
        }
    }
    const std::vector<Tap> down = tapsFor(source.height, height);
    Image image{width, height,
                std::vector<std::uint32_t>(targetWidth * static_cast<std::size_t>(height))};
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        const Tap& tap = down[y];
        for (std::size_t x = 0; x < targetWidth; ++x) {
            Premultiplied sum{};
            for (std::size_t i = 0; i < tap.weights.size(); ++i) {
                const Premultiplied& value =
                    rows[(static_cast<std::size_t>(tap.first) + i) * targetWidth + x];
                for (std::size_t c = 0; c < 4; ++c) {
                    sum[c] += value[c] * tap.weights[i];
                }
            }
            image.pixels[y * targetWidth + x] = straight(sum);
        }
    }
    return image;
}

} // namespace platform
