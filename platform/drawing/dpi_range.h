// The DPIs a window is drawn at, whoever asks for one: the desktop's settings, PRAVELON_DPI,
// the fit to a small work area, a Wayland output's scale or preferred fractional scale, the
// system's DPI on Windows. A value out of range is brought to the nearest end of it: below
// the lowest the design's text is no longer readable, above the highest its pictures alone
// would take tens of megabytes.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int LowestDpi = 48;
inline constexpr int HighestDpi = 480;
inline constexpr int DesignDpi = 96;

// Whether a DPI that a setting gives lies in range (a setting outside it is not taken).
bool isDpiInRange(std::int64_t dpi);
// The DPI brought into range.
int boundedDpi(std::int64_t dpi);
// A whole output scale, at least 1, at most the one that draws at HighestDpi.
int boundedScale(std::int64_t scale);
// A fractional scale in 120ths, brought to the scales that draw at LowestDpi to HighestDpi.
int boundedScale120(std::int64_t scale120);
// The DPI a fractional scale in 120ths draws at: DesignDpi times the scale, rounded, bounded.
int dpiOfScale120(std::int64_t scale120);

} // namespace platform
