// Resampling a picture to the size a DPI asks for, one direction at a time, on colours
// weighted by their alpha.
#include "platform/drawing/image.h"

#include <algorithm>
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

// Colours weighted by their alpha, four floats a pixel: alpha (0 to 1), then red, green and
// blue times it (0 to 255).
void premultiply(std::uint32_t pixel, float* out) {
    const float alpha = static_cast<float>(pixel >> 24) * (1.0f / 255.0f);
    out[0] = alpha;
    out[1] = static_cast<float>(pixel >> 16 & 0xFF) * alpha;
    out[2] = static_cast<float>(pixel >> 8 & 0xFF) * alpha;
    out[3] = static_cast<float>(pixel & 0xFF) * alpha;
}

// Nearest byte to a value from 0 to 255 (or a little outside it, from rounding).
std::uint32_t toByte(float value) {
    const int rounded = static_cast<int>(value + 0.5f);
    return static_cast<std::uint32_t>(std::clamp(rounded, 0, 255));
}

std::uint32_t straight(const float* value) {
    const std::uint32_t alpha = toByte(value[0] * 255.0f);
    if (alpha == 0) {
        return 0;
    }
    const float unweigh = 1.0f / value[0];
    return alpha << 24 | toByte(value[1] * unweigh) << 16 | toByte(value[2] * unweigh) << 8 |
           toByte(value[3] * unweigh);
}

// One source row resampled across by `taps` into `out` (four floats a target pixel).
void resampleRow(const std::uint32_t* row, const std::vector<Tap>& taps, float* out) {
    for (const Tap& tap : taps) {
        float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const std::uint32_t* pixel = row + tap.first;
        for (const float weight : tap.weights) {
            float value[4];
            premultiply(*pixel++, value);
            for (std::size_t c = 0; c < 4; ++c) {
                sum[c] += value[c] * weight;
            }
        }
        for (std::size_t c = 0; c < 4; ++c) {
            *out++ = sum[c];
        }
    }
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
    const std::vector<Tap> across = tapsFor(source.width, width);
    const std::vector<Tap> down = tapsFor(source.height, height);
    // Row by row of the target: the source rows it is made of, each resampled across, weighed
    // and added up. Only two rows are kept besides the picture itself.
    std::vector<float> row(4 * targetWidth);
    std::vector<float> sum(4 * targetWidth);
    Image image{width, height,
                std::vector<std::uint32_t>(targetWidth * static_cast<std::size_t>(height))};
    std::uint32_t* target = image.pixels.data();
    for (const Tap& tap : down) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (std::size_t i = 0; i < tap.weights.size(); ++i) {
            const std::size_t sourceRow = static_cast<std::size_t>(tap.first) + i;
            resampleRow(source.pixels.data() + sourceRow * sourceWidth, across, row.data());
            const float weight = tap.weights[i];
            for (std::size_t f = 0; f < sum.size(); ++f) {
                sum[f] += row[f] * weight;
            }
        }
        for (std::size_t x = 0; x < targetWidth; ++x) {
            *target++ = straight(&sum[4 * x]);
        }
    }
    return image;
}

std::vector<std::uint32_t> premultiplied(const Image& image) {
    std::vector<std::uint32_t> argb(image.pixels.begin(),
                                    image.pixels.begin() + image.width * image.height);
    for (std::uint32_t& pixel : argb) {
        const std::uint32_t alpha = pixel >> 24;
        if (alpha == 0) {
            pixel = 0;
        } else if (alpha != 255) {
            auto weigh = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
            pixel = alpha << 24 | weigh(pixel >> 16 & 0xFF) << 16 | weigh(pixel >> 8 & 0xFF) << 8 |
                    weigh(pixel & 0xFF);
        }
    }
    return argb;
}

} // namespace platform
