// Which high-contrast palette a window is painted in. Each back end reads its desktop's own
// setting (XSETTINGS on X, the system's colours on Windows; Wayland has none of its own yet) and
// hands it here. The user's switch PRAVELON_HIGH_CONTRAST=1 in the environment turns high
// contrast on whatever the desktop says, on every back end: the desktop's high-contrast colours
// where it has them, else dark text and lines on white. Any other value, or none, leaves the
// desktop's choice.
#pragma once

#include "platform/drawing/palette.h"

#include <optional>

namespace platform {

// `switchValue`: the variable's value, null where it is not set.
std::optional<Palette> chooseHighContrast(const char* switchValue,
                                          const std::optional<Palette>& desktop);
// The same with the environment's PRAVELON_HIGH_CONTRAST.
std::optional<Palette> chooseHighContrast(const std::optional<Palette>& desktop);

} // namespace platform
