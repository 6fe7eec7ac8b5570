#include "platform/accessibility/text_geometry.h"

#include "platform/accessibility/accessible_tree.h"

#include <algorithm>

namespace platform {

namespace {

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// From one box a UTF-16 unit to one a code point.
TextGeometry byCodePoint(TextView spoken, const std::vector<PixelRect>& units,
                         const std::vector<std::size_t>& unitLineStarts) {
    TextGeometry geometry;
    std::vector<int> pointAt(spoken.size() + 1, 0);
    int points = 0;
    for (std::size_t u = 0; u < spoken.size(); ++u) {
        pointAt[u] = points;
        if (!isLowSurrogate(spoken[u])) {
            geometry.characters.push_back(units[u]);
            ++points;
        }
    }
    pointAt[spoken.size()] = points;
    for (const std::size_t start : unitLineStarts) {
        const int point = pointAt[std::min(start, spoken.size())];
        if (geometry.lineStarts.empty() || geometry.lineStarts.back() != point) {
            geometry.lineStarts.push_back(point);
        }
    }
    if (geometry.lineStarts.empty() || geometry.lineStarts.front() != 0) {
        geometry.lineStarts.insert(geometry.lineStarts.begin(), 0);
    }
    return geometry;
}

PixelRect lineEnd(const PixelRect& line) {
    return {line.right(), line.y, 0, line.height};
}

} // namespace

TextGeometry layOutSpokenText(Canvas& measure, const FormRenderer& renderer,
                              const RenderState& state, const ControlDescription& description,
                              int control, TextView spoken) {
    const bool button = description.kind == ControlKind::Button;
    const ButtonLayout buttonParts =
        button ? renderer.buttonLayout(measure, control, state) : ButtonLayout{};
    const FittedText fitted =
        button ? buttonParts.text : renderer.labelText(measure, state, control);
    const PixelRect inner = button ? buttonParts.caption : renderer.labelInside(control);
    const TextView caption = renderer.caption(state, control);
    const FontRequest& font = fitted.font;
    const int height = fitted.lineHeight;
    const std::vector<TextLine>& lines = fitted.lines;
    std::vector<PixelRect> boxes;
    for (const TextLine& line : lines) {
        boxes.push_back({inner.x + line.x, inner.y + line.top, line.width, height});
    }

    std::vector<PixelRect> units(spoken.size(), PixelRect{inner.x, inner.y, 0, height});
    std::vector<std::size_t> starts{0};
    if (boxes.empty()) {
        return byCodePoint(spoken, units, starts);
    }
    if (spokenText(caption) == Text(spoken)) {
        // Each drawn line is found in the text in turn; what lies between two (a break, the
        // blanks at a wrap) ends the line before.
        std::size_t at = 0;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const Text& drawn = lines[l].text;
            std::size_t found = drawn.empty() ? at : spoken.find(drawn, at);
            if (found == TextView::npos) {
                found = at;
            }
            for (std::size_t u = at; u < found; ++u) {
                units[u] = lineEnd(boxes[l > 0 ? l - 1 : 0]);
            }
            if (l > 0) {
                starts.push_back(found);
            }
            int left = 0;
            for (std::size_t u = 0; u < drawn.size() && found + u < spoken.size(); ++u) {
                const int right = measure.textWidth(font, TextView(drawn).substr(0, u + 1));
                units[found + u] = {boxes[l].x + left, boxes[l].y, right - left, height};
                left = right;
            }
            at = std::min(found + drawn.size(), spoken.size());
        }
        for (std::size_t u = at; u < spoken.size(); ++u) {
            units[u] = lineEnd(boxes.back());
        }
        return byCodePoint(spoken, units, starts);
    }
    // Written for the eye: each spoken line over a drawn one, its characters sharing the width.
    std::size_t begin = 0;
    std::size_t line = 0;
    while (begin <= spoken.size()) {
        std::size_t end = spoken.find(u'\n', begin);
        if (end == TextView::npos) {
            end = spoken.size();
        }
        const PixelRect& box = boxes[std::min(line, boxes.size() - 1)];
        const std::size_t count = end - begin;
        for (std::size_t u = 0; u < count; ++u) {
            const int left = box.x + static_cast<int>(box.width * u / count);
            const int right = box.x + static_cast<int>(box.width * (u + 1) / count);
            units[begin + u] = {left, box.y, right - left, height};
        }
        if (end < spoken.size()) {
            units[end] = lineEnd(box);
        }
        if (begin > 0 && line < boxes.size()) {
            starts.push_back(begin);
        }
        begin = end + 1;
        ++line;
    }
    return byCodePoint(spoken, units, starts);
}

} // namespace platform
