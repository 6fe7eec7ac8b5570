#include "platform/drawing/message_box_form.h"

#include "platform/drawing/dpi_range.h"
#include "platform/drawing/renderer.h"
#include "platform/drawing/text_layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace platform {

namespace {
constexpr Rgb BoxBackground{192, 192, 192};
constexpr Rgb TextColour{0, 0, 0};
constexpr FontSpec BoxFont{u"Arial", 90000, 400, false};

// Sizes at 96 DPI, in pixels; they scale with the DPI.
constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr int IconGap = 12;
constexpr int ButtonWidth = 88;
constexpr int ButtonHeight = 26;
constexpr int MinTextWidth = 120;

constexpr int MaxTwips = std::numeric_limits<std::int16_t>::max();

std::int16_t toTwips(int pixels, int dpi) {
    const long twips = (static_cast<long>(pixels) * 1440 + dpi / 2) / dpi;
    return static_cast<std::int16_t>(std::clamp<long>(twips, 0, MaxTwips));
}
} // namespace

ImageId MessageBoxForm::signFor(std::int32_t style) {
    constexpr std::int32_t IconPart = 0xF0;
    return (style & IconPart) == StopStyle ? ImageId::Stop : ImageId::Exclamation;
}

MessageBoxForm::MessageBoxForm(Canvas& canvas, TextView text, TextView title, int screenDpi,
                               int maxClientWidthPixels, std::int32_t style)
    : title_(title) {
    // Laid out on the design's metrics, as the main window is: the renderer draws the same lines
    // at any DPI (fitted_text.h). The widest box the screen allows, in pixels at 96 DPI.
    const int dpi = DesignDpi;
    const int shownDpi = boundedDpi(screenDpi);
    maxClientWidthPixels = static_cast<int>(std::min<std::int64_t>(
        std::int64_t{std::max(0, maxClientWidthPixels)} * DesignDpi / shownDpi,
        std::numeric_limits<int>::max()));

    // Read whole, as one text, each line break one carriage return.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == CarriageReturn && i + 1 < text.size() && text[i + 1] == u'\n')) {
            spoken_ += text[i];
        }
    }

    const FontRequest font{BoxFont.family, fontPixelSize(BoxFont, dpi), BoxFont.weight,
                           BoxFont.italic};
    const int margin = scaledPixels(Margin, dpi);
    const int icon = scaledPixels(IconSize, dpi);
    const int textLeft = margin + icon + scaledPixels(IconGap, dpi);
    const int maxClient = std::min(maxClientWidthPixels, MaxTwips * dpi / 1440);
    const int maxTextWidth =
        std::max(scaledPixels(MinTextWidth, dpi), maxClient - textLeft - margin);

    // The lines as a label of that width would break them; an empty text is one empty line.
    int textWidth = scaledPixels(MinTextWidth, dpi);
    for (TextLine& line : layoutText(canvas, font, text, maxTextWidth, Alignment::Left)) {
        textWidth = std::max(textWidth, line.width + 2);
        lines_.push_back(std::move(line.text));
    }
    if (lines_.empty()) {
        lines_.emplace_back();
    }
    textWidth = std::min(textWidth, maxTextWidth);

    const int lineHeight = std::max(1, canvas.fontMetrics(font).lineHeight());
    const int textHeight = lineHeight * static_cast<int>(lines_.size());
    const int contentHeight = std::max(icon, textHeight);
    // A short text is centred beside the sign; a long one starts level with its top.
    const int textTop = margin + (contentHeight - textHeight) / 2;
    const int buttonWidth = scaledPixels(ButtonWidth, dpi);
    const int buttonHeight = scaledPixels(ButtonHeight, dpi);
    const int buttonTop = margin + contentHeight + margin;
    const int clientWidth = std::max(textLeft + textWidth + margin, buttonWidth + 2 * margin);
    const int clientHeight = buttonTop + buttonHeight + margin;

    controls_.reserve(lines_.size() + 2);
    ControlDescription sign;
    sign.picture = signFor(style);
    sign.name = sign.picture == ImageId::Stop ? u"Arresto" : u"Esclamazione";
    sign.kind = ControlKind::Picture;
    sign.rect = {toTwips(margin, dpi), toTwips(margin + (contentHeight - icon) / 2, dpi),
                 toTwips(icon, dpi), toTwips(icon, dpi)};
    controls_.push_back(sign);

    for (std::size_t i = 0; i < lines_.size(); ++i) {
        ControlDescription label;
        label.name = u"Riga";
        label.index = static_cast<std::int16_t>(std::min<std::size_t>(i, MaxTwips));
        label.kind = ControlKind::Label;
        label.rect = {toTwips(textLeft, dpi),
                      toTwips(textTop + lineHeight * static_cast<int>(i), dpi),
                      toTwips(textWidth, dpi), toTwips(lineHeight, dpi)};
        label.caption = lines_[i];
        label.font = BoxFont;
        label.textColour = TextColour;
        if (i == 0) {
            label.spoken.role = AccessibleRole::Text;
            label.spoken.name = spoken_;
            label.spoken.readingPlace = 0;
        }
        controls_.push_back(label);
    }

    ControlDescription button;
    button.name = ButtonName;
    button.kind = ControlKind::Button;
    button.rect = {toTwips((clientWidth - buttonWidth) / 2, dpi), toTwips(buttonTop, dpi),
                   toTwips(buttonWidth, dpi), toTwips(buttonHeight, dpi)};
    button.caption = u"OK";
    button.font = BoxFont;
    button.alignment = Alignment::Centre;
    button.tabIndex = 0;
    button.spoken.role = AccessibleRole::PushButton;
    button.spoken.readingPlace = 1;
    controls_.push_back(button);

    form_.name = u"MessaggioVarelo";
    form_.caption = title_;
    form_.role = AccessibleRole::Alert;
    form_.background = BoxBackground;
    form_.clientWidth = toTwips(clientWidth, dpi);
    form_.clientHeight = toTwips(clientHeight, dpi);
    form_.controls = controls_;
    form_.clickControl = ButtonName;
}

} // namespace platform
