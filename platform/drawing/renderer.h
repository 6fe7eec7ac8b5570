// Lays a described window out at a screen's DPI and paints it through a Canvas. Every back end
// draws the main window and the message box with this one renderer.
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/drawing/fitted_text.h"
#include "platform/drawing/palette.h"
#include "platform/form.h"

#include <functional>
#include <map>
#include <optional>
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

    bool operator==(const RenderState&) const = default;
};

// The decoded pictures the renderer draws. Asked for `id` at exactly `width` x `height` pixels
// (a picture fills the inside of its control, an icon is drawn at its size for the DPI);
// returns nullptr when there is no such picture, and the control is drawn without it. The
// image must stay valid until paint returns.
using ImageSource = std::function<const Image*(ImageId id, int width, int height)>;

// The parts of the look, in pixels at 96 DPI. At any other DPI each is that many pixels times
// dpi / 96, rounded, and at least one pixel (scaledPixels).
inline constexpr int SunkenBorderWidth = 2; // a label's or a picture's single border
inline constexpr int ButtonEdgeWidth = 2;
inline constexpr int FrameLineWidth = 2; // a frame's etched line: its shadow and its highlight
inline constexpr int ButtonIconSize = 32;
inline constexpr int FocusMarkInset = 4;
inline constexpr int FocusMarkWidth = 1; // the dots' size and the gaps between them
inline constexpr int PressedOffset = 1;  // how far a pressed button's content moves

// A length of the look at `dpi`, given in pixels at 96 DPI: rounded, halves up, and never less
// than one pixel.
int scaledPixels(int pixelsAt96, int dpi);

// Where a button's parts go, in client pixels.
struct ButtonLayout {
    PixelRect face;    // inside the edge
    PixelRect icon;    // the picture, ButtonIconSize scaled, square
    PixelRect caption; // the box the caption is laid out in
    PixelRect focus;   // the focus mark
    FittedText text;   // the caption's lines, from the caption box's top-left corner
};

class FormRenderer {
  public:
    // With a high-contrast palette, the window is painted in its colours (made readable,
    // palette.h) in place of the design's; the pictures keep theirs.
    FormRenderer(const FormDescription& form, int dpi, ImageSource images = {},
                 std::optional<Palette> highContrast = std::nullopt);

    int dpi() const { return dpi_; }
    const ColourScheme& colours() const { return colours_; }
    int clientWidth() const;
    int clientHeight() const;
    // The controls in the order they are painted, each over the ones before it.
    const std::vector<int>& paintingOrder() const { return order_; }
    // The control's outer rectangle in client pixels, and the part of it that shows (cut to
    // its frame and to the client area).
    PixelRect controlRect(int control) const;
    PixelRect visibleRect(int control) const;
    // Position of the control with this name (and index), or -1.
    int find(TextView name, std::int16_t index = NoIndex) const;
    // The button under a client point, or -1.
    int buttonAt(int x, int y) const;

    // The font a control's text is drawn in at this DPI.
    FontRequest font(int control) const;
    // A label's caption as it is drawn inside its border (fitted_text.h), from the inside's
    // top-left corner.
    FittedText labelText(Canvas& canvas, const RenderState& state, int control) const;
    // The inside of a label (inside its border, where it has one), in client pixels.
    PixelRect labelInside(int control) const;
    // Where the button's parts go for the caption it has in `state`; pressed, the content moves
    // right and down by PressedOffset scaled.
    ButtonLayout buttonLayout(Canvas& canvas, int control, const RenderState& state) const;

    // Paints the whole client area: the window's background, then on each surface (the window,
    // a frame) its labels and picture in stored order, then its frames and buttons over them.
    void paint(Canvas& canvas, const RenderState& state) const;
    // The control's caption as it is now: the one set at run time, else the table's.
    TextView caption(const RenderState& state, int control) const;

  private:
    // Clips to the control, fills its background, draws its border; returns the inside.
    PixelRect paintSurface(Canvas& canvas, int control) const;
    void paintLabel(Canvas& canvas, const RenderState& state, int control) const;
    void paintPicture(Canvas& canvas, int control) const;
    void paintFrame(Canvas& canvas, const RenderState& state, int control) const;
    void paintButton(Canvas& canvas, const RenderState& state, int control) const;
    int scaled(int pixelsAt96) const { return scaledPixels(pixelsAt96, dpi_); }
    // Draws fitted lines laid out from the box's top-left corner.
    static void drawLines(Canvas& canvas, const FittedText& text, const PixelRect& box, Rgb colour);

    const FormDescription& form_;
    int dpi_;
    ImageSource images_;
    ColourScheme colours_;
    std::vector<PixelRect> rects_;
    std::vector<PixelRect> designRects_; // the same at 96 DPI
    std::vector<PixelRect> visible_;
    std::vector<int> order_; // the controls in painting order
};

} // namespace platform
