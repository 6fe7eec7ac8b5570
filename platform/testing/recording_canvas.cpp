#include "platform/testing/recording_canvas.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace platform::testing {

RecordingCanvas::RecordingCanvas(int width, int height, int glyphWidthPerMille)
    : width_(width), height_(height),
      glyphWidthPerMille_(glyphWidthPerMille), clip_{0, 0, width, height},
      pixels_(static_cast<std::size_t>(std::max(0, width) * std::max(0, height)), Unpainted) {}

int RecordingCanvas::glyphWidth(int pixelSize) const {
    return std::max(1, pixelSize * glyphWidthPerMille_ / 1000);
}

void RecordingCanvas::setClip(const PixelRect& clip) {
    clip_ = clip;
}

void RecordingCanvas::paint(const PixelRect& rect, Rgb colour) {
    const PixelRect area = intersect(intersect(rect, clip_), PixelRect{0, 0, width_, height_});
    for (int y = area.y; y < area.bottom(); ++y) {
        for (int x = area.x; x < area.right(); ++x) {
            pixels_[static_cast<std::size_t>(y * width_ + x)] = colour;
        }
    }
}

void RecordingCanvas::fillRect(const PixelRect& rect, Rgb colour) {
    CanvasOperation operation;
    operation.kind = CanvasOperation::Kind::Fill;
    operation.clip = clip_;
    operation.rect = rect;
    operation.colour = colour;
    operations_.push_back(std::move(operation));
    paint(rect, colour);
}

FontMetrics RecordingCanvas::fontMetrics(const FontRequest& font) {
    const int ascent = (font.pixelSize * 8 + 5) / 10;
    return FontMetrics{ascent, font.pixelSize - ascent};
}

int RecordingCanvas::textWidth(const FontRequest& font, TextView run) {
    return static_cast<int>(run.size()) * glyphWidth(font.pixelSize);
}

void RecordingCanvas::drawText(const FontRequest& font, TextView run, int x, int top, Rgb colour) {
    const int cell = glyphWidth(font.pixelSize);
    const int lineHeight = fontMetrics(font).lineHeight();
    CanvasOperation operation;
    operation.kind = CanvasOperation::Kind::Text;
    operation.clip = clip_;
    operation.rect = PixelRect{x, top, textWidth(font, run), lineHeight};
    operation.colour = colour;
    operation.text = Text(run);
    operation.fontFamily = Text(font.family);
    operation.fontPixelSize = font.pixelSize;
    operation.fontWeight = font.weight;
    operation.fontItalic = font.italic;
    operations_.push_back(std::move(operation));
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (run[i] != u' ') {
            paint(PixelRect{x + static_cast<int>(i) * cell, top, cell, lineHeight}, colour);
        }
    }
}

void RecordingCanvas::drawImage(const Image& image, int x, int y) {
    CanvasOperation operation;
    operation.kind = CanvasOperation::Kind::Image;
    operation.clip = clip_;
    operation.rect = PixelRect{x, y, image.width, image.height};
    operations_.push_back(std::move(operation));
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            const std::uint32_t argb =
                image.pixels.at(static_cast<std::size_t>(row * image.width + column));
            if ((argb >> 24) == 0) {
                continue;
            }
            paint(PixelRect{x + column, y + row, 1, 1},
                  Rgb{static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                      static_cast<std::uint8_t>(argb)});
        }
    }
}

std::vector<CanvasOperation> RecordingCanvas::texts() const {
    std::vector<CanvasOperation> result;
    std::copy_if(operations_.begin(), operations_.end(), std::back_inserter(result),
                 [](const CanvasOperation& op) { return op.kind == CanvasOperation::Kind::Text; });
    return result;
}

std::vector<CanvasOperation> RecordingCanvas::textsOf(TextView run) const {
    std::vector<CanvasOperation> result;
    std::copy_if(operations_.begin(), operations_.end(), std::back_inserter(result),
                 [run](const CanvasOperation& op) {
                     return op.kind == CanvasOperation::Kind::Text && op.text == run;
                 });
    return result;
}

std::vector<CanvasOperation> RecordingCanvas::images() const {
    std::vector<CanvasOperation> result;
    std::copy_if(operations_.begin(), operations_.end(), std::back_inserter(result),
                 [](const CanvasOperation& op) { return op.kind == CanvasOperation::Kind::Image; });
    return result;
}

int RecordingCanvas::firstIndexOf(TextView run) const {
    for (std::size_t i = 0; i < operations_.size(); ++i) {
        if (operations_[i].kind == CanvasOperation::Kind::Text && operations_[i].text == run) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int RecordingCanvas::firstIndexOfFill(const PixelRect& rect, Rgb colour) const {
    for (std::size_t i = 0; i < operations_.size(); ++i) {
        const CanvasOperation& op = operations_[i];
        if (op.kind == CanvasOperation::Kind::Fill && op.rect == rect && op.colour == colour) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Rgb RecordingCanvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw std::out_of_range("pixel outside the recorded picture");
    }
    return pixels_[static_cast<std::size_t>(y * width_ + x)];
}

} // namespace platform::testing
