// The drawing surface a back end gives the renderer: pixels, top-left origin, one clip
// rectangle at a time. Nothing else of the system is needed to draw a window.
#pragma once

#include "platform/drawing/image.h"
#include "platform/drawing/saturating.h"
#include "platform/form.h"
#include "platform/runtime/text.h"

namespace platform {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int right() const { return saturatedAdd(x, width); }
    int bottom() const { return saturatedAdd(y, height); }
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

PixelRect intersect(const PixelRect& a, const PixelRect& b);
// The smallest rectangle that holds both; an empty one adds nothing.
PixelRect enclosing(const PixelRect& a, const PixelRect& b);

// A font asked for by its family and its height in pixels (the em size).
struct FontRequest {
    TextView family;
    int pixelSize = 0;
    int weight = 400;
    bool italic = false;
    friend bool operator==(const FontRequest&, const FontRequest&) = default;
};

struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int lineHeight() const { return ascent + descent; }
};

class Canvas {
  public:
    virtual ~Canvas() = default;

    virtual void setClip(const PixelRect& clip) = 0;
    virtual void fillRect(const PixelRect& rect, Rgb colour) = 0;
    virtual FontMetrics fontMetrics(const FontRequest& font) = 0;
    virtual int textWidth(const FontRequest& font, TextView run) = 0;
    // `top` is the top of the line; the baseline lies fontMetrics(font).ascent below it.
    virtual void drawText(const FontRequest& font, TextView run, int x, int top, Rgb colour) = 0;
    // Pixels whose alpha is 0 are left as they are.
    virtual void drawImage(const Image& image, int x, int y) = 0;
};

} // namespace platform
