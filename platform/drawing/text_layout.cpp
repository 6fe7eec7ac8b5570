#include "platform/drawing/text_layout.h"

#include <algorithm>

namespace platform {

namespace {

constexpr char16_t Blank = u' ';
constexpr char16_t LineFeed = u'\n';

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

class LineBreaker {
  public:
    LineBreaker(Canvas& canvas, const FontRequest& font, int width)
        : canvas_(canvas), font_(font), width_(width) {}

    // Appends the lines of one paragraph (text without line breaks).
    void wrap(TextView paragraph, std::vector<Text>& lines) {
        TextView rest = paragraph;
        do {
            // An empty paragraph is one empty line, even in a box too narrow for anything.
            if (rest.empty() || fits(withoutTrailingBlanks(rest))) {
                lines.emplace_back(rest);
                return;
            }
            const std::size_t fitting = longestFittingPrefix(rest);
            const std::size_t blank = lastBlankAtOrBefore(rest, fitting);
            if (blank != TextView::npos) {
                lines.emplace_back(withoutTrailingBlanks(rest.substr(0, blank)));
                std::size_t next = blank;
                while (next < rest.size() && rest[next] == Blank) {
                    ++next;
                }
                rest.remove_prefix(next);
            } else {
                std::size_t cut = fitting;
                if (cut > 0 && cut < rest.size() && isLowSurrogate(rest[cut])) {
                    --cut; // never split a surrogate pair
                }
                if (cut == 0) {
                    cut = std::min<std::size_t>(
                        (rest.size() > 1 && isLowSurrogate(rest[1])) ? 2 : 1, rest.size());
                }
                lines.emplace_back(rest.substr(0, cut));
                rest.remove_prefix(cut);
            }
        } while (!rest.empty());
    }

  private:
    bool fits(TextView run) { return canvas_.textWidth(font_, run) <= width_; }

    // The number of leading units whose run fits, by bisection (widths grow with length).
    std::size_t longestFittingPrefix(TextView text) {
        std::size_t low = 0;            // fits
        std::size_t high = text.size(); // does not fit
        while (high - low > 1) {
            const std::size_t middle = low + (high - low) / 2;
            if (fits(text.substr(0, middle))) {
                low = middle;
            } else {
                high = middle;
            }
        }
        return low;
    }

    // The last blank at a position up to `limit` with something other than blanks before it:
    // the text before such a blank fits.
    static std::size_t lastBlankAtOrBefore(TextView text, std::size_t limit) {
        std::size_t position = std::min(limit, text.size() - 1);
        for (; position > 0; --position) {
            if (text[position] == Blank &&
                !withoutTrailingBlanks(text.substr(0, position)).empty()) {
                return position;
            }
        }
        return TextView::npos;
    }

    Canvas& canvas_;
    const FontRequest& font_;
    int width_;
};

} // namespace

TextView withoutTrailingBlanks(TextView text) {
    while (!text.empty() && text.back() == Blank) {
        text.remove_suffix(1);
    }
    return text;
}

int alignedX(Alignment alignment, int boxWidth, int lineWidth) {
    switch (alignment) {
    case Alignment::Right:
        return boxWidth - lineWidth;
    case Alignment::Centre: {
        const int spare = boxWidth - lineWidth;
        return spare >= 0 ? spare / 2 : -((-spare + 1) / 2);
    }
    case Alignment::Left:
        break;
    }
    return 0;
}

std::vector<TextLine> layoutText(Canvas& canvas, const FontRequest& font, TextView text, int width,
                                 Alignment alignment) {
    std::vector<TextLine> result;
    if (text.empty()) {
        return result;
    }
    std::vector<Text> lines;
    LineBreaker breaker(canvas, font, width);
    TextView rest = text;
    while (true) {
        const std::size_t end = rest.find_first_of(u"\r\n");
        breaker.wrap(rest.substr(0, end), lines);
        if (end == TextView::npos) {
            break;
        }
        const bool crLf =
            rest[end] == CarriageReturn && end + 1 < rest.size() && rest[end + 1] == LineFeed;
        rest.remove_prefix(end + (crLf ? 2 : 1));
    }
    const int lineHeight = canvas.fontMetrics(font).lineHeight();
    int top = 0;
    result.reserve(lines.size());
    for (Text& line : lines) {
        const int lineWidth = line.empty() ? 0 : canvas.textWidth(font, line);
        result.push_back({std::move(line), alignedX(alignment, width, lineWidth), top, lineWidth});
        top += lineHeight;
    }
    return result;
}

void drawTextInBox(Canvas& canvas, const FontRequest& font, TextView text, const PixelRect& box,
                   Alignment alignment, Rgb colour) {
    for (const TextLine& line : layoutText(canvas, font, text, box.width, alignment)) {
        if (box.y + line.top >= box.bottom()) {
            break;
        }
        if (!line.text.empty()) {
            canvas.drawText(font, line.text, box.x + line.x, box.y + line.top, colour);
        }
    }
}

} // namespace platform
