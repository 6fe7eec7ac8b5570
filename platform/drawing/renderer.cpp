#include "platform/drawing/renderer.h"

#include "platform/drawing/dpi_range.h"
#include "platform/drawing/saturating.h"
#include "platform/drawing/text_layout.h"

#include <algorithm>
#include <cstdint>

namespace platform {

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.right(), b.right());
    const int bottom = std::min(a.bottom(), b.bottom());
    if (right <= left || bottom <= top) {
        return PixelRect{left, top, 0, 0};
    }
    return PixelRect{left, top, saturatedSubtract(right, left), saturatedSubtract(bottom, top)};
}

PixelRect enclosing(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) {
        return b;
    }
    if (b.empty()) {
        return a;
    }
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    return PixelRect{left, top, saturatedSubtract(std::max(a.right(), b.right()), left),
                     saturatedSubtract(std::max(a.bottom(), b.bottom()), top)};
}

namespace {

// Nearest integer to numerator / denominator (denominator > 0), halves rounded up, so that
// shifting every edge by the same amount shifts every pixel edge by the same amount.
int roundedQuotient(std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t twice = 2 * numerator + denominator;
    const std::int64_t doubled = 2 * denominator;
    std::int64_t quotient = twice / doubled;
    if (twice % doubled != 0 && twice < 0) {
        --quotient; // floor, not truncation
    }
    return static_cast<int>(quotient);
}

PixelRect inset(const PixelRect& rect, int by) {
    return PixelRect{rect.x + by, rect.y + by, rect.width - 2 * by, rect.height - 2 * by};
}

bool contains(const PixelRect& rect, int x, int y) {
    return x >= rect.x && x < rect.right() && y >= rect.y && y < rect.bottom();
}

// A ring `thickness` pixels wide along the inside of `rect`.
void outline(Canvas& canvas, const PixelRect& rect, Rgb colour, int thickness) {
    if (rect.empty()) {
        return;
    }
    const int across = std::min(thickness, rect.height);
    canvas.fillRect({rect.x, rect.y, rect.width, across}, colour);
    if (rect.height > across) {
        const int bottom = std::min(thickness, rect.height - across);
        canvas.fillRect({rect.x, rect.bottom() - bottom, rect.width, bottom}, colour);
    }
    if (rect.height > 2 * thickness) {
        const int side = std::min(thickness, rect.width);
        const int height = rect.height - 2 * thickness;
        canvas.fillRect({rect.x, rect.y + thickness, side, height}, colour);
        if (rect.width > side) {
            const int right = std::min(thickness, rect.width - side);
            canvas.fillRect({rect.right() - right, rect.y + thickness, right, height}, colour);
        }
    }
}

// A one-pixel ring in two colours: top and left in one, bottom and right (corners included) in
// the other.
void bevel(Canvas& canvas, const PixelRect& rect, Rgb topLeft, Rgb bottomRight) {
    if (rect.empty()) {
        return;
    }
    canvas.fillRect({rect.x, rect.y, rect.width - 1, 1}, topLeft);
    canvas.fillRect({rect.x, rect.y, 1, rect.height - 1}, topLeft);
    canvas.fillRect({rect.x, rect.bottom() - 1, rect.width, 1}, bottomRight);
    canvas.fillRect({rect.right() - 1, rect.y, 1, rect.height}, bottomRight);
}

// `thickness` one-pixel bevels, one inside the other, so that the corners meet on the diagonal.
void thickBevel(Canvas& canvas, const PixelRect& rect, Rgb topLeft, Rgb bottomRight,
                int thickness) {
    for (int ring = 0; ring < thickness; ++ring) {
        bevel(canvas, inset(rect, ring), topLeft, bottomRight);
    }
}

// A two-tone edge `width` pixels wide: its outer half (the larger one when the width is odd)
// in the first pair of colours, its inner half in the second.
void twoToneEdge(Canvas& canvas, const PixelRect& rect, int width, Rgb outerTopLeft,
                 Rgb outerBottomRight, Rgb innerTopLeft, Rgb innerBottomRight) {
    const int outer = (width + 1) / 2;
    thickBevel(canvas, rect, outerTopLeft, outerBottomRight, outer);
    thickBevel(canvas, inset(rect, outer), innerTopLeft, innerBottomRight, width - outer);
}

void sunkenEdge(Canvas& canvas, const PixelRect& rect, int width, const ColourScheme& colours) {
    twoToneEdge(canvas, rect, width, colours.shadow(), colours.highlight(), colours.darkShadow(),
                colours.light());
}

void raisedEdge(Canvas& canvas, const PixelRect& rect, int width, const ColourScheme& colours) {
    twoToneEdge(canvas, rect, width, colours.highlight(), colours.darkShadow(), colours.light(),
                colours.shadow());
}

// The frame's etched line around its whole rectangle, `width` pixels in all: a shadow ring with
// a highlight ring just inside it at the top and left and just outside it at the bottom and
// right.
void etchedBorder(Canvas& canvas, const PixelRect& rect, int width, const ColourScheme& colours) {
    const int shadow = (width + 1) / 2;
    const int highlight = std::max(1, width - shadow);
    outline(canvas, {rect.x + shadow, rect.y + shadow, rect.width - shadow, rect.height - shadow},
            colours.highlight(), highlight);
    outline(canvas, {rect.x, rect.y, rect.width - highlight, rect.height - highlight},
            colours.shadow(), shadow);
}

// Square dots `dot` pixels wide along a ring of that width, one dot's width apart.
void dottedOutline(Canvas& canvas, const PixelRect& rect, Rgb colour, int dot) {
    if (rect.empty()) {
        return;
    }
    for (int x = rect.x; x < rect.right(); x += 2 * dot) {
        const int width = std::min(dot, rect.right() - x);
        canvas.fillRect({x, rect.y, width, dot}, colour);
        canvas.fillRect({x, rect.bottom() - dot, width, dot}, colour);
    }
    for (int y = rect.y + 2 * dot; y < rect.bottom() - dot; y += 2 * dot) {
        const int height = std::min(dot, rect.bottom() - dot - y);
        canvas.fillRect({rect.x, y, dot, height}, colour);
        canvas.fillRect({rect.right() - dot, y, dot, height}, colour);
    }
}

bool isSurface(ControlKind kind) {
    return kind == ControlKind::Label || kind == ControlKind::Picture;
}

} // namespace

int twipsToPixels(int twips, int dpi) {
    return roundedQuotient(std::int64_t{twips} * dpi, 1440);
}

int scaledPixels(int pixelsAt96, int dpi) {
    return std::max(1, roundedQuotient(std::int64_t{pixelsAt96} * dpi, 96));
}

int fontPixelSize(const FontSpec& font, int dpi) {
    return roundedQuotient(std::int64_t{font.pointsTimes10000} * dpi, 72 * 10000);
}

FormRenderer::FormRenderer(const FormDescription& form, int dpi, ImageSource images,
                           std::optional<Palette> highContrast)
    : form_(form), dpi_(dpi), images_(std::move(images)), colours_(std::move(highContrast)) {
    const std::size_t count = form.controls.size();
    std::vector<int> left(count, 0);
    std::vector<int> top(count, 0);
    rects_.resize(count);
    designRects_.resize(count);
    visible_.resize(count);
    std::vector<int> container(count, NoContainer);
    const PixelRect client{0, 0, clientWidth(), clientHeight()};
    for (std::size_t c = 0; c < count; ++c) {
        const ControlDescription& control = form.controls[c];
        container[c] = containerOf(form.controls, c);
        const int frame = container[c];
        const bool inFrame = frame != NoContainer;
        left[c] = control.rect.left + (inFrame ? left[frame] : 0);
        top[c] = control.rect.top + (inFrame ? top[frame] : 0);
        const auto at = [&](int atDpi) {
            const int x = twipsToPixels(left[c], atDpi);
            const int y = twipsToPixels(top[c], atDpi);
            return PixelRect{x, y, twipsToPixels(left[c] + control.rect.width, atDpi) - x,
                             twipsToPixels(top[c] + control.rect.height, atDpi) - y};
        };
        rects_[c] = at(dpi);
        designRects_[c] = at(DesignDpi);
        visible_[c] = intersect(rects_[c], inFrame ? visible_[frame] : client);
    }

    // Each surface: its labels and picture, then its frames (each followed by its own surface)
    // and buttons.
    auto addSurface = [&](auto& self, int surface) -> void {
        for (std::size_t c = 0; c < count; ++c) {
            if (container[c] == surface && isSurface(form.controls[c].kind)) {
                order_.push_back(static_cast<int>(c));
            }
        }
        for (std::size_t c = 0; c < count; ++c) {
            if (container[c] == surface && !isSurface(form.controls[c].kind)) {
                order_.push_back(static_cast<int>(c));
                if (form.controls[c].kind == ControlKind::Frame) {
                    self(self, static_cast<int>(c));
                }
            }
        }
    };
    addSurface(addSurface, NoContainer);
}

int FormRenderer::clientWidth() const {
    return twipsToPixels(form_.clientWidth, dpi_);
}
int FormRenderer::clientHeight() const {
    return twipsToPixels(form_.clientHeight, dpi_);
}

PixelRect FormRenderer::controlRect(int control) const {
    return rects_.at(static_cast<std::size_t>(control));
}
PixelRect FormRenderer::visibleRect(int control) const {
    return visible_.at(static_cast<std::size_t>(control));
}

int FormRenderer::find(TextView name, std::int16_t index) const {
    for (std::size_t c = 0; c < form_.controls.size(); ++c) {
        if (form_.controls[c].name == name && form_.controls[c].index == index) {
            return static_cast<int>(c);
        }
    }
    return -1;
}

int FormRenderer::buttonAt(int x, int y) const {
    // The topmost frame or button under the point decides; labels and pictures take no clicks.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const ControlKind kind = form_.controls[static_cast<std::size_t>(*it)].kind;
        if (!isSurface(kind) && contains(visible_[static_cast<std::size_t>(*it)], x, y)) {
            return kind == ControlKind::Button ? *it : -1;
        }
    }
    return -1;
}

FontRequest FormRenderer::font(int control) const {
    const FontSpec& stored = form_.controls[static_cast<std::size_t>(control)].font;
    return FontRequest{stored.family, fontPixelSize(stored, dpi_), stored.weight, stored.italic};
}

TextView FormRenderer::caption(const RenderState& state, int control) const {
    const auto replaced = state.captions.find(control);
    if (replaced != state.captions.end()) {
        return replaced->second;
    }
    return form_.controls[static_cast<std::size_t>(control)].caption;
}

ButtonLayout FormRenderer::buttonLayout(Canvas& canvas, int control,
                                        const RenderState& state) const {
    const ControlDescription& button = form_.controls[static_cast<std::size_t>(control)];
    const PixelRect rect = controlRect(control);
    const PixelRect face = inset(rect, scaled(ButtonEdgeWidth));
    const PixelRect designFace = inset(designRects_[static_cast<std::size_t>(control)],
                                       scaledPixels(ButtonEdgeWidth, DesignDpi));
    const int shift = state.buttonPressed ? scaled(PressedOffset) : 0;
    FittedText text =
        fitText(canvas, button.font, caption(state, control), {designFace.width, designFace.height},
                {face.width, face.height}, Alignment::Centre, dpi_);
    const int iconSize = scaled(ButtonIconSize);
    const int iconHeight = button.picture == ImageId::NoImage ? 0 : iconSize;
    const int blockHeight = iconHeight + static_cast<int>(text.lines.size()) * text.lineHeight;
    const int blockTop = face.y + std::max(0, (face.height - blockHeight) / 2) + shift;
    ButtonLayout layout;
    layout.face = face;
    layout.icon =
        PixelRect{face.x + (face.width - iconSize) / 2 + shift, blockTop, iconSize, iconHeight};
    layout.caption = PixelRect{face.x + shift, blockTop + iconHeight, face.width,
                               face.bottom() - (blockTop + iconHeight)};
    layout.focus = inset(rect, scaled(FocusMarkInset));
    layout.text = std::move(text);
    return layout;
}

void FormRenderer::paint(Canvas& canvas, const RenderState& state) const {
    const PixelRect client{0, 0, clientWidth(), clientHeight()};
    canvas.setClip(client);
    canvas.fillRect(client, colours_.window(form_));
    for (const int control : order_) {
        if (visible_[static_cast<std::size_t>(control)].empty()) {
            continue;
        }
        switch (form_.controls[static_cast<std::size_t>(control)].kind) {
        case ControlKind::Label:
            paintLabel(canvas, state, control);
            break;
        case ControlKind::Picture:
            paintPicture(canvas, control);
            break;
        case ControlKind::Frame:
            paintFrame(canvas, state, control);
            break;
        case ControlKind::Button:
            paintButton(canvas, state, control);
            break;
        }
    }
}

PixelRect FormRenderer::paintSurface(Canvas& canvas, int control) const {
    const ControlDescription& description = form_.controls[static_cast<std::size_t>(control)];
    const PixelRect rect = controlRect(control);
    canvas.setClip(visibleRect(control));
    if (const auto background = colours_.background(description)) {
        canvas.fillRect(rect, *background);
    }
    if (!description.singleBorder) {
        return rect;
    }
    const int border = scaled(SunkenBorderWidth);
    sunkenEdge(canvas, rect, border, colours_);
    return inset(rect, border);
}

PixelRect FormRenderer::labelInside(int control) const {
    const PixelRect rect = controlRect(control);
    return form_.controls[static_cast<std::size_t>(control)].singleBorder
               ? inset(rect, scaled(SunkenBorderWidth))
               : rect;
}

FittedText FormRenderer::labelText(Canvas& canvas, const RenderState& state, int control) const {
    const ControlDescription& label = form_.controls[static_cast<std::size_t>(control)];
    const PixelRect inside = labelInside(control);
    PixelRect design = designRects_[static_cast<std::size_t>(control)];
    if (label.singleBorder) {
        design = inset(design, scaledPixels(SunkenBorderWidth, DesignDpi));
    }
    return fitText(canvas, label.font, caption(state, control), {design.width, design.height},
                   {inside.width, inside.height}, label.alignment, dpi_);
}

void FormRenderer::drawLines(Canvas& canvas, const FittedText& text, const PixelRect& box,
                             Rgb colour) {
    for (const TextLine& line : text.lines) {
        if (!line.text.empty()) {
            canvas.drawText(text.font, line.text, box.x + line.x, box.y + line.top, colour);
        }
    }
}

void FormRenderer::paintLabel(Canvas& canvas, const RenderState& state, int control) const {
    const ControlDescription& label = form_.controls[static_cast<std::size_t>(control)];
    const PixelRect inner = paintSurface(canvas, control);
    const PixelRect visible = visibleRect(control);
    const PixelRect textClip = intersect(inner, visible);
    if (caption(state, control).empty() || textClip.empty()) {
        return;
    }
    canvas.setClip(textClip);
    drawLines(canvas, labelText(canvas, state, control), inner, colours_.text(label));
}

void FormRenderer::paintPicture(Canvas& canvas, int control) const {
    const ControlDescription& picture = form_.controls[static_cast<std::size_t>(control)];
    const PixelRect inner = paintSurface(canvas, control);
    const PixelRect imageClip = intersect(inner, visibleRect(control));
    if (!images_ || picture.picture == ImageId::NoImage || imageClip.empty()) {
        return;
    }
    // The picture fills the control inside its border: at 96 DPI the control is made to the
    // picture's own size, and at other scales the picture follows the control.
    const Image* image = images_(picture.picture, inner.width, inner.height);
    if (image == nullptr) {
        return;
    }
    canvas.setClip(imageClip);
    canvas.drawImage(*image, inner.x, inner.y);
}

void FormRenderer::paintFrame(Canvas& canvas, const RenderState&, int control) const {
    const ControlDescription& frame = form_.controls[static_cast<std::size_t>(control)];
    const PixelRect rect = controlRect(control);
    canvas.setClip(visibleRect(control));
    if (const auto background = colours_.background(frame)) {
        canvas.fillRect(rect, *background);
    }
    etchedBorder(canvas, rect, scaled(FrameLineWidth), colours_);
    // The frame's own labels and frames follow it in the painting order.
}

void FormRenderer::paintButton(Canvas& canvas, const RenderState& state, int control) const {
    const ControlDescription& button = form_.controls[static_cast<std::size_t>(control)];
    const PixelRect rect = controlRect(control);
    const PixelRect visible = visibleRect(control);
    canvas.setClip(visible);
    canvas.fillRect(rect, colours_.buttonFace(button));
    const int edge = scaled(ButtonEdgeWidth);
    if (state.buttonPressed) {
        sunkenEdge(canvas, rect, edge, colours_);
    } else {
        raisedEdge(canvas, rect, edge, colours_);
    }
    const ButtonLayout layout = buttonLayout(canvas, control, state);
    const PixelRect faceClip = intersect(layout.face, visible);
    if (!faceClip.empty()) {
        canvas.setClip(faceClip);
        if (images_ && button.picture != ImageId::NoImage) {
            if (const Image* icon = images_(button.picture, layout.icon.width, layout.icon.width)) {
                canvas.drawImage(*icon, layout.icon.x, layout.icon.y);
            }
        }
        drawLines(canvas, layout.text, layout.caption, colours_.buttonText(button));
    }
    if (state.buttonFocused) {
        canvas.setClip(visible);
        dottedOutline(canvas, layout.focus, colours_.focusMark(), scaled(FocusMarkWidth));
    }
}

} // namespace platform
