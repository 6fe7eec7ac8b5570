#include "platform/drawing/palette.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform {

namespace {

constexpr Rgb Black{0, 0, 0};
constexpr Rgb White{255, 255, 255};

// The design's edges: the classic three-dimensional look.
constexpr Rgb ClassicHighlight{255, 255, 255};
constexpr Rgb ClassicLight{223, 223, 223};
constexpr Rgb ClassicShadow{128, 128, 128};
constexpr Rgb ClassicDarkShadow{64, 64, 64};
// A button's face where the design gives none: the classic face.
constexpr Rgb ClassicButtonFace{192, 192, 192};

double linearChannel(std::uint8_t value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(Rgb colour) {
    return 0.2126 * linearChannel(colour.red) + 0.7152 * linearChannel(colour.green) +
           0.0722 * linearChannel(colour.blue);
}

std::uint8_t blendChannel(std::uint8_t from, std::uint8_t to, int step, int steps) {
    return static_cast<std::uint8_t>(from + std::lround((to - from) * step / double(steps)));
}

// `from` moved `step` of `steps` of the way to `to`.
Rgb blend(Rgb from, Rgb to, int step, int steps) {
    return Rgb{blendChannel(from.red, to.red, step, steps),
               blendChannel(from.green, to.green, step, steps),
               blendChannel(from.blue, to.blue, step, steps)};
}

// The colour if it stands out from the background as a line must, else `fallback`.
Rgb visibleLine(Rgb line, Rgb background, Rgb fallback) {
    return contrastRatio(line, background) >= MinimumLineContrast ? line : fallback;
}

} // namespace

double contrastRatio(Rgb a, Rgb b) {
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

ColourPair readablePair(Rgb text, Rgb background) {
    if (contrastRatio(text, background) >= MinimumTextContrast) {
        return {text, background};
    }
    const bool whiteText = contrastRatio(White, background) > contrastRatio(Black, background);
    const Rgb newText = whiteText ? White : Black;
    // Towards black under white text, towards white under black text; the contrast grows with
    // every step, and the last step (black on white) is 21:1.
    const Rgb away = whiteText ? Black : White;
    constexpr int Steps = 255;
    for (int step = 0; step <= Steps; ++step) {
        const Rgb moved = blend(background, away, step, Steps);
        if (contrastRatio(newText, moved) >= MinimumTextContrast) {
            return {newText, moved};
        }
    }
    return {newText, away};
}

Palette readable(const Palette& palette) {
    Palette result = palette;
    const ColourPair text = readablePair(palette.text, palette.background);
    result.text = text.text;
    result.background = text.background;
    const ColourPair button = readablePair(palette.buttonText, palette.buttonFace);
    result.buttonText = button.text;
    result.buttonFace = button.background;
    result.shadow = visibleLine(palette.shadow, result.background, result.text);
    result.darkShadow = visibleLine(palette.darkShadow, result.background, result.text);
    return result;
}

Palette darkOnLightPalette() {
    // Every line in the text's colour: the edges read as plain lines, as such themes draw them.
    return Palette{Black, White, White, Black, Black, Black, Black, Black};
}

Palette lightOnDarkPalette() {
    return Palette{White, Black, Black, White, White, White, White, White};
}

std::optional<Palette> highContrastTheme(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    if (lower.find("highcontrast") == std::string::npos) {
        return std::nullopt;
    }
    const bool inverse =
        lower.find("inverse") != std::string::npos || lower.find("dark") != std::string::npos;
    return inverse ? lightOnDarkPalette() : darkOnLightPalette();
}

ColourScheme::ColourScheme(std::optional<Palette> highContrast) {
    if (highContrast) {
        palette_ = readable(*highContrast);
    }
}

Rgb ColourScheme::window(const FormDescription& form) const {
    return palette_ ? palette_->background : form.background;
}

std::optional<Rgb> ColourScheme::background(const ControlDescription& control) const {
    if (!control.background || !palette_) {
        return control.background;
    }
    return palette_->background;
}

Rgb ColourScheme::text(const ControlDescription& control) const {
    return palette_ ? palette_->text : control.textColour.value_or(Black);
}

Rgb ColourScheme::buttonFace(const ControlDescription& button) const {
    return palette_ ? palette_->buttonFace : button.background.value_or(ClassicButtonFace);
}

Rgb ColourScheme::buttonText(const ControlDescription& button) const {
    return palette_ ? palette_->buttonText : button.textColour.value_or(Black);
}

Rgb ColourScheme::focusMark() const {
    return palette_ ? palette_->buttonText : Black;
}

Rgb ColourScheme::highlight() const {
    return palette_ ? palette_->highlight : ClassicHighlight;
}
Rgb ColourScheme::light() const {
    return palette_ ? palette_->light : ClassicLight;
}
Rgb ColourScheme::shadow() const {
    return palette_ ? palette_->shadow : ClassicShadow;
}
Rgb ColourScheme::darkShadow() const {
    return palette_ ? palette_->darkShadow : ClassicDarkShadow;
}

} // namespace platform
