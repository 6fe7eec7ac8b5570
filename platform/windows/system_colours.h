// What the system says of the user's colours: whether high contrast is on, and the system
// colours of its scheme. The main window asks through here, so that a test can say what the
// system says (Wine, for one, never reports high contrast on).
#pragma once

#include "platform/drawing/palette.h"

#include <windows.h>

#include <optional>

namespace platform::windows {

class SystemColours {
  public:
    virtual ~SystemColours() = default;
    // SPI_GETHIGHCONTRAST: the user's high-contrast choice.
    virtual bool highContrastOn() const;
    // GetSysColor: a colour of the system's scheme (COLOR_WINDOW, COLOR_BTNTEXT, ...).
    virtual COLORREF colour(int index) const;
};

// The colours the main window follows: the system's, unless a test put others in their place.
const SystemColours& systemColours();
// Puts `colours` in the system's place (nullptr: the system's own again); they must outlive
// every window.
void useSystemColours(const SystemColours* colours);

// The palette the window is painted in while high contrast is on: the scheme's window text on
// its window background, its button text on its button face, and its three-dimensional edges.
// None while high contrast is off: the design's own colours then.
std::optional<Palette> highContrastPalette(const SystemColours& colours);

} // namespace platform::windows
