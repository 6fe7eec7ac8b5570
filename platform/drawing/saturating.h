// Sums of pixel coordinates that stay in int: where the true sum lies outside int's range, the
// nearest int. Coordinates come from other programs (window managers, monitors' layouts), so a
// sum of two of them must not overflow.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

namespace platform {

constexpr int saturated(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

constexpr int saturatedAdd(int a, int b) {
    return saturated(std::int64_t{a} + b);
}

constexpr int saturatedSubtract(int a, int b) {
    return saturated(std::int64_t{a} - b);
}

} // namespace platform
