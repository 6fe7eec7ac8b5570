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

// A character as it is compared with what is drawn: small letters, accents dropped (the drawn
// text writes "qualita'" where the spoken one reads "qualità").
char16_t folded(char16_t unit) {
    if (unit >= u'A' && unit <= u'Z') {
        return static_cast<char16_t>(unit + 0x20);
    }
    if (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7) {
        unit = static_cast<char16_t>(unit + 0x20);
    }
    if (unit < 0xE0 || unit > 0xFF) {
        return unit;
    }
    // à á â ã ä å æ ç è é ê ë ì í î ï ð ñ ò ó ô õ ö ÷ ø ù ú û ü ý þ ÿ
    constexpr char16_t Bases[] = u"aaaaaaaceeeeiiiidnooooo\u00f7ouuuuyty";
    return Bases[unit - 0xE0];
}

// One unit of a drawn line, where it is drawn, and the row of the text it stands in.
struct DrawnUnit {
    char16_t unit = 0;
    PixelRect box;
    int row = 0;
};

// A spoken text drawn across several labels: the drawn units of the labels in reading order,
// matched to the spoken ones where they agree (the longest common run, in order); a spoken unit
// that is not drawn (a comma read between two labels) stands where the drawn one before it ends.
// A row is a band of lines one beside the other; a line whose middle lies outside the row's
// band starts a new one.
TextGeometry acrossLabels(Canvas& measure, const FormRenderer& renderer, const RenderState& state,
                          const ControlDescription& description, TextView spoken) {
    std::vector<DrawnUnit> drawn;
    PixelRect row;
    int rows = -1;
    for (const std::u16string_view part : description.spoken.drawnBy) {
        const int control = renderer.find(part);
        if (control < 0) {
            continue;
        }
        const FittedText fitted = renderer.labelText(measure, state, control);
        const PixelRect inside = renderer.labelInside(control);
        for (const TextLine& line : fitted.lines) {
            const PixelRect band{inside.x + line.x, inside.y + line.top, line.width,
                                 fitted.lineHeight};
            const int middle = band.y + band.height / 2;
            if (rows < 0 || middle >= row.bottom() || middle < row.y) {
                ++rows;
                row = band;
            } else {
                row = enclosing(row, band);
            }
            int left = 0;
            for (std::size_t u = 0; u < line.text.size(); ++u) {
                const int right =
                    measure.textWidth(fitted.font, TextView(line.text).substr(0, u + 1));
                drawn.push_back(
                    {line.text[u], {band.x + left, band.y, right - left, band.height}, rows});
                left = right;
            }
        }
    }

    const std::size_t n = spoken.size();
    const std::size_t m = drawn.size();
    // common[s][d]: the longest common run of spoken[s..] and drawn[d..].
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t s = n; s-- > 0;) {
        for (std::size_t d = m; d-- > 0;) {
            common[s][d] = folded(spoken[s]) == folded(drawn[d].unit)
                               ? common[s + 1][d + 1] + 1
                               : std::max(common[s + 1][d], common[s][d + 1]);
        }
    }
    std::vector<PixelRect> units(n);
    std::vector<std::size_t> starts{0};
    PixelRect last =
        m > 0 ? PixelRect{drawn[0].box.x, drawn[0].box.y, 0, drawn[0].box.height} : PixelRect{};
    int lastRow = 0;
    for (std::size_t s = 0, d = 0; s < n; ++s) {
        while (d < m && folded(spoken[s]) != folded(drawn[d].unit) &&
               common[s][d + 1] == common[s][d]) {
            ++d; // a drawn unit that is not read
        }
        if (d < m && folded(spoken[s]) == folded(drawn[d].unit) &&
            common[s][d] == common[s + 1][d + 1] + 1) {
            if (drawn[d].row != lastRow && s > 0) {
                starts.push_back(s);
            }
            lastRow = drawn[d].row;
            units[s] = drawn[d].box;
            last = lineEnd(drawn[d].box);
            ++d;
        } else {
            units[s] = last;
        }
    }
    return byCodePoint(spoken, units, starts);
}

} // namespace

TextGeometry layOutSpokenText(Canvas& measure, const FormRenderer& renderer,
                              const RenderState& state, const ControlDescription& description,
                              int control, TextView spoken) {
    if (!description.spoken.drawnBy.empty()) {
        return acrossLabels(measure, renderer, state, description, spoken);
    }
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
