#include "platform/wayland/pixman_canvas.h"

#include "platform/runtime/runtime_error.h"

#include <algorithm>
#include <cmath>

namespace platform::wayland_backend {

namespace {

pixman_color_t pixmanColour(Rgb rgb) {
    return {static_cast<std::uint16_t>(rgb.red * 257), static_cast<std::uint16_t>(rgb.green * 257),
            static_cast<std::uint16_t>(rgb.blue * 257), 0xFFFF};
}

} // namespace

PixmanCanvas::PixmanCanvas(void* pixels, int width, int height, int stride, PixelFormat format,
                           FreeTypeFonts& fonts)
    : width_(width), height_(height), fonts_(fonts) {
    if (pixels != nullptr && width > 0 && height > 0 && stride >= width * 4 && stride % 4 == 0) {
        target_ = pixman_image_create_bits(
            format == PixelFormat::Argb8888 ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, width, height,
            static_cast<std::uint32_t*>(pixels), stride);
    }
    if (target_ == nullptr) {
        raiseError(error_number::OutOfMemory);
    }
}

PixmanCanvas::~PixmanCanvas() {
    for (auto& entry : images_) {
        pixman_image_unref(entry.second.image);
    }
    pixman_image_unref(target_);
}

void PixmanCanvas::setClip(const PixelRect& clip) {
    clip_ = clip;
    pixman_region32_t region;
    pixman_region32_init_rect(&region, clip.x, clip.y,
                              static_cast<unsigned>(std::max(clip.width, 0)),
                              static_cast<unsigned>(std::max(clip.height, 0)));
    pixman_image_set_clip_region32(target_, &region);
    pixman_region32_fini(&region);
}

void PixmanCanvas::fillRect(const PixelRect& rect, Rgb rgb) {
    if (rect.empty()) {
        return;
    }
    const pixman_color_t colour = pixmanColour(rgb);
    const pixman_rectangle16_t area{
        static_cast<std::int16_t>(rect.x), static_cast<std::int16_t>(rect.y),
        static_cast<std::uint16_t>(rect.width), static_cast<std::uint16_t>(rect.height)};
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, target_, &colour, 1, &area);
}

FontMetrics PixmanCanvas::fontMetrics(const FontRequest& font) {
    return fonts_.font(font).metrics;
}

double PixmanCanvas::layOut(FreeTypeFont& font, TextView run, std::vector<pixman_glyph_t>* glyphs) {
    double pen = 0.0;
    for (const char32_t character : codePoints(run)) {
        if (glyphs != nullptr) {
            // Each glyph stands on a whole pixel, the pen rounded.
            if (const void* glyph = fonts_.glyph(font, fonts_.glyphIndex(font, character))) {
                glyphs->push_back({static_cast<int>(std::lround(pen)), 0, glyph});
            }
        }
        pen += fonts_.advance(font, character);
    }
    return pen;
}

int PixmanCanvas::textWidth(const FontRequest& font, TextView run) {
    return static_cast<int>(std::lround(layOut(fonts_.font(font), run, nullptr)));
}

void PixmanCanvas::drawText(const FontRequest& request, TextView run, int x, int top, Rgb rgb) {
    if (run.empty() || clip_.empty()) {
        return;
    }
    FreeTypeFont& font = fonts_.font(request);
    pixman_glyph_cache_t* cache = fonts_.glyphCache();
    if (cache == nullptr) {
        return;
    }
    pixman_glyph_cache_freeze(cache);
    std::vector<pixman_glyph_t> glyphs;
    glyphs.reserve(run.size());
    layOut(font, run, &glyphs);
    const int baseline = top + font.metrics.ascent;
    for (pixman_glyph_t& glyph : glyphs) {
        glyph.x += x;
        glyph.y = baseline;
    }
    if (!glyphs.empty()) {
        // The glyphs are added into one mask of their extent, and the colour drawn through it
        // over what is there.
        const pixman_color_t colour = pixmanColour(rgb);
        pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
        pixman_box32_t extents;
        pixman_glyph_get_extents(cache, static_cast<int>(glyphs.size()), glyphs.data(), &extents);
        pixman_composite_glyphs(PIXMAN_OP_OVER, solid, target_, font.maskFormat, 0, 0, extents.x1,
                                extents.y1, extents.x1, extents.y1, extents.x2 - extents.x1,
                                extents.y2 - extents.y1, cache, static_cast<int>(glyphs.size()),
                                glyphs.data());
        pixman_image_unref(solid);
    }
    pixman_glyph_cache_thaw(cache);
}

pixman_image_t* PixmanCanvas::source(const Image& image) {
    if (const auto it = images_.find(&image); it != images_.end()) {
        return it->second.image;
    }
    Premultiplied copy{premultiplied(image), nullptr};
    copy.image = pixman_image_create_bits(PIXMAN_a8r8g8b8, image.width, image.height,
                                          copy.pixels.data(), image.width * 4);
    if (copy.image == nullptr) {
        return nullptr;
    }
    // The vector's buffer does not move when the entry is moved into the map.
    return images_.emplace(&image, std::move(copy)).first->second.image;
}

void PixmanCanvas::drawImage(const Image& image, int x, int y) {
    if (image.width <= 0 || image.height <= 0 || clip_.empty() ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height) {
        return;
    }
    if (pixman_image_t* picture = source(image); picture != nullptr) {
        pixman_image_composite32(PIXMAN_OP_OVER, picture, nullptr, target_, 0, 0, 0, 0, x, y,
                                 image.width, image.height);
    }
}

} // namespace platform::wayland_backend
