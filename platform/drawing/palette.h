// The colours a window is painted in: the design's own, or the user's high-contrast colours in
// their place. A high-contrast palette replaces every colour of the look (text, backgrounds,
// edges and lines, the button's face and text); the pictures keep theirs.
#pragma once

#include "platform/form.h"

#include <optional>
#include <string_view>

namespace platform {

struct Palette {
    Rgb text;       // every label's text
    Rgb background; // the window, the frames and every label that paints its background
    Rgb buttonFace;
    Rgb buttonText; // the button's caption and its focus mark
    // The edges (sunken borders, the button's edge, the frames' etched line), as the classic
    // three-dimensional look names them: the lit side's outer and inner colours, the shaded
    // side's outer and inner colours.
    Rgb highlight;
    Rgb light;
    Rgb shadow;
    Rgb darkShadow;

    friend bool operator==(const Palette&, const Palette&) = default;
};

// The contrast ratio of two colours as WCAG 2 defines it: (L1 + 0.05) / (L2 + 0.05) of their
// relative luminances, the lighter over the darker; from 1 (the same) to 21 (black and white).
double contrastRatio(Rgb a, Rgb b);

// Text against its background, in a high-contrast palette: at least this ratio (WCAG's AAA).
inline constexpr double MinimumTextContrast = 7.0;
// The frames' and edges' shaded lines against the background: at least this ratio, so that
// they show (WCAG's contrast for parts of a control).
inline constexpr double MinimumLineContrast = 3.0;

// `text` on `background` with at least MinimumTextContrast, changing as little as it can: the
// pair as it is where it already has it; else black or white text, whichever stands out more;
// and where neither is enough (a mid-tone background), the background moved away from the text
// towards white or black until it is. Returns {text, background}.
struct ColourPair {
    Rgb text;
    Rgb background;
    friend bool operator==(const ColourPair&, const ColourPair&) = default;
};
ColourPair readablePair(Rgb text, Rgb background);

// The palette as the renderer paints it: text on background and button text on the button's
// face readable (readablePair), and shaded edge colours that do not show against the
// background replaced by the text's colour.
Palette readable(const Palette& palette);

// The high-contrast palettes of a desktop theme: dark text and lines on white, or (inverse)
// light text and lines on black.
Palette darkOnLightPalette();
Palette lightOnDarkPalette();

// The palette of a desktop theme named so: a name with HighContrast in it (in any case) is a
// high-contrast theme, light on dark where the name also says Inverse or Dark; none for any
// other theme.
std::optional<Palette> highContrastTheme(std::string_view name);

// The colours the renderer looks up for each part of a window: the design's, or a readable
// high-contrast palette's.
class ColourScheme {
  public:
    explicit ColourScheme(std::optional<Palette> highContrast = std::nullopt);

    bool highContrast() const { return palette_.has_value(); }
    // The palette as painted (readable); none for the design's colours.
    const std::optional<Palette>& palette() const { return palette_; }

    Rgb window(const FormDescription& form) const;
    // The control's background, or none where it is transparent (in either scheme).
    std::optional<Rgb> background(const ControlDescription& control) const;
    Rgb text(const ControlDescription& control) const;
    Rgb buttonFace(const ControlDescription& button) const;
    Rgb buttonText(const ControlDescription& button) const;
    Rgb focusMark() const;
    Rgb highlight() const;
    Rgb light() const;
    Rgb shadow() const;
    Rgb darkShadow() const;

  private:
    std::optional<Palette> palette_;
};

} // namespace platform
