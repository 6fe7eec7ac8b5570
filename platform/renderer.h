// Lays a described window out at a screen's DPI and paints it through a Canvas. Every back end
// draws the main window and the message box with this one renderer.
#pragma once

#include "platform/canvas.h"
#include "platform/form.h"

#include <map>
#include <vector>

namespace platform {

// Twips to pixels at `dpi` (15 twips a pixel at 96 DPI), rounded to the nearest pixel.
int twipsToPixels(int twips, int dpi);
// A font's em height in pixels at `dpi`.
int fontPixelSize(const FontSpec& font, int dpi);

// What changes while the window runs.
struct RenderState {
    std::map<int, Text> captions; // by control position; replaces the stored caption
    bool buttonPressed = false;
    bool buttonFocused = true;
};

class FormRenderer {
  public:
    FormRenderer(const FormDescription& form, int dpi);

    int dpi() const { return dpi_; }
    int clientWidth() const;
    int clientHeight() const;
    // The control's outer rectangle in client pixels, and the part of it that shows (cut to
    // its frame and to the client area).
    PixelRect controlRect(int control) const;
    PixelRect visibleRect(int control) const;
    // Position of the control with this name (and index), or -1.
    int find(TextView name, std::int16_t index = NoIndex) const;
    // The button under a client point, or -1.
    int buttonAt(int x, int y) const;

    // Paints the whole client area.
    void paint(Canvas& canvas, const RenderState& state) const;

  private:
    const FormDescription& form_;
    int dpi_;
    std::vector<PixelRect> rects_;
};

} // namespace platform
