#include "platform/windows/gdi_canvas.h"

#include "platform/windows/wide_text.h"

#include <algorithm>
#include <vector>

namespace platform::windows {

namespace {

COLORREF colourRef(Rgb colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

// `over` laid on `under` with `alpha` (0..255); both 0x..RRGGBB.
std::uint32_t blend(std::uint32_t under, std::uint32_t over, std::uint32_t alpha) {
    std::uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t u = (under >> shift) & 0xFF;
        const std::uint32_t o = (over >> shift) & 0xFF;
        result |= (((o * alpha + u * (255 - alpha)) + 127) / 255) << shift;
    }
    return result;
}

} // namespace

GdiCanvas::GdiCanvas(FontCache& fonts) : fonts_(fonts) {
    dc_ = CreateCompatibleDC(nullptr);
    SetBkMode(dc_, TRANSPARENT);
    SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    SetGraphicsMode(dc_, GM_COMPATIBLE);
    originalFont_ = GetCurrentObject(dc_, OBJ_FONT);
}

GdiCanvas::~GdiCanvas() {
    SelectObject(dc_, originalFont_);
    if (bitmap_ != nullptr) {
        SelectObject(dc_, originalBitmap_);
        DeleteObject(bitmap_);
    }
    DeleteDC(dc_);
}

void GdiCanvas::releaseFonts() {
    SelectObject(dc_, originalFont_);
    selected_ = nullptr;
    metrics_.clear();
}

void GdiCanvas::resize(int width, int height) {
    if (bitmap_ != nullptr && width == width_ && height == height_) {
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        return; // out of GDI memory: keep the old bitmap
    }
    const HGDIOBJ previous = SelectObject(dc_, bitmap);
    if (bitmap_ != nullptr) {
        DeleteObject(bitmap_);
    } else {
        originalBitmap_ = previous;
    }
    bitmap_ = bitmap;
    pixels_ = static_cast<std::uint32_t*>(bits);
    width_ = width;
    height_ = height;
    setClip({0, 0, width, height});
}

void GdiCanvas::setClip(const PixelRect& clip) {
    clip_ = intersect(clip, {0, 0, width_, height_});
    SelectClipRgn(dc_, nullptr);
    IntersectClipRect(dc_, clip_.x, clip_.y, clip_.right(), clip_.bottom());
}

void GdiCanvas::fillRect(const PixelRect& rect, Rgb colour) {
    if (rect.empty()) {
        return;
    }
    const RECT area{rect.x, rect.y, rect.right(), rect.bottom()};
    SetDCBrushColor(dc_, colourRef(colour));
    FillRect(dc_, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void GdiCanvas::select(const FontRequest& font) {
    const HFONT handle = fonts_.font(font).handle;
    if (handle != selected_) {
        SelectObject(dc_, handle);
        selected_ = handle;
    }
}

FontMetrics GdiCanvas::fontMetrics(const FontRequest& font) {
    select(font);
    const auto found = metrics_.find(selected_);
    if (found != metrics_.end()) {
        return found->second;
    }
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    const FontMetrics result{static_cast<int>(metrics.tmAscent),
                             static_cast<int>(metrics.tmDescent)};
    metrics_.emplace(selected_, result);
    return result;
}

int GdiCanvas::textWidth(const FontRequest& font, TextView run) {
    if (run.empty()) {
        return 0;
    }
    return fonts_.positions(fonts_.font(font), run).back();
}

bool GdiCanvas::drawsOneBit(GdiFont& font) {
    if (font.oneBit < 0) {
        // A letter drawn in black on white into a bitmap of its own: grey pixels, or none.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        const int size = font.pixelSize * 2 + 4;
        info.bmiHeader.biWidth = size;
        info.bmiHeader.biHeight = -size;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        const HDC probe = CreateCompatibleDC(nullptr);
        const HBITMAP bitmap = CreateDIBSection(probe, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bool grey = true;
        if (probe != nullptr && bitmap != nullptr) {
            const HGDIOBJ oldBitmap = SelectObject(probe, bitmap);
            const HGDIOBJ oldFont = SelectObject(probe, font.handle);
            const RECT all{0, 0, size, size};
            FillRect(probe, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            SetBkMode(probe, TRANSPARENT);
            SetTextColor(probe, RGB(0, 0, 0));
            ExtTextOutW(probe, 2, 2, 0, nullptr, L"O", 1, nullptr);
            GdiFlush();
            grey = false;
            const auto* pixels = static_cast<const std::uint32_t*>(bits);
            for (int i = 0; i < size * size && !grey; ++i) {
                const std::uint32_t pixel = pixels[i] & 0xFFFFFF;
                grey = pixel != 0 && pixel != 0xFFFFFF;
            }
            SelectObject(probe, oldFont);
            SelectObject(probe, oldBitmap);
        }
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
        if (probe != nullptr) {
            DeleteDC(probe);
        }
        font.oneBit = grey ? 0 : 1;
    }
    return font.oneBit == 1;
}

const GlyphCoverage& GdiCanvas::coverage(GdiFont& font, char16_t unit) {
    if (const auto known = font.coverage.find(unit); known != font.coverage.end()) {
        return known->second;
    }
    GlyphCoverage glyph;
    GLYPHMETRICS metrics{};
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    constexpr UINT Format = GGO_GRAY8_BITMAP | GGO_UNHINTED;
    const DWORD size = GetGlyphOutlineW(dc_, unit, Format, &metrics, 0, nullptr, &identity);
    // A blank has no outline (size 0); a glyph too large to take is left out.
    if (size != GDI_ERROR && size > 0 && size < (1u << 24)) {
        glyph.levels.resize(size);
        if (GetGlyphOutlineW(dc_, unit, Format, &metrics, size, glyph.levels.data(), &identity) !=
            GDI_ERROR) {
            glyph.left = metrics.gmptGlyphOrigin.x;
            glyph.top = metrics.gmptGlyphOrigin.y;
            glyph.width = static_cast<int>(metrics.gmBlackBoxX);
            glyph.height = static_cast<int>(metrics.gmBlackBoxY);
            glyph.pitch = (glyph.width + 3) & ~3;
            if (static_cast<std::size_t>(glyph.pitch) * glyph.height > glyph.levels.size()) {
                glyph = GlyphCoverage{};
            }
        } else {
            glyph = GlyphCoverage{};
        }
    }
    return font.coverage.emplace(unit, std::move(glyph)).first->second;
}

void GdiCanvas::fillOutlines(GdiFont& font, TextView run, const std::vector<int>& positions, int x,
                             int baseline, Rgb colour) {
    if (pixels_ == nullptr || clip_.empty()) {
        return;
    }
    GdiFlush(); // GDI's pending drawing reaches the bitmap before its pixels are touched
    const std::uint32_t ink = (std::uint32_t{colour.red} << 16) |
                              (std::uint32_t{colour.green} << 8) | std::uint32_t{colour.blue};
    for (std::size_t i = 0; i < run.size(); ++i) {
        const GlyphCoverage& glyph = coverage(font, run[i]);
        const int left = x + positions[i] + glyph.left;
        const int glyphTop = baseline - glyph.top;
        const PixelRect area = intersect({left, glyphTop, glyph.width, glyph.height}, clip_);
        for (int row = area.y; row < area.bottom(); ++row) {
            const unsigned char* levels =
                glyph.levels.data() + static_cast<std::size_t>(row - glyphTop) * glyph.pitch;
            std::uint32_t* target = pixels_ + static_cast<std::size_t>(row) * width_;
            for (int column = area.x; column < area.right(); ++column) {
                const std::uint32_t level = std::min<std::uint32_t>(levels[column - left], 64);
                if (level != 0) {
                    target[column] = blend(target[column], ink, (level * 255 + 32) / 64);
                }
            }
        }
    }
}

void GdiCanvas::drawText(const FontRequest& font, TextView run, int x, int top, Rgb colour) {
    if (run.empty()) {
        return;
    }
    select(font);
    const std::wstring wide = toWide(run);
    // Each character at its place by the design advances (see fonts.h).
    GdiFont& gdiFont = fonts_.font(font);
    const std::vector<int> positions = fonts_.positions(gdiFont, run);
    if (scaled_ && drawsOneBit(gdiFont)) {
        fillOutlines(gdiFont, run, positions, x, top + fontMetrics(font).ascent, colour);
        return;
    }
    std::vector<INT> steps(run.size());
    for (std::size_t i = 0; i < run.size(); ++i) {
        steps[i] = positions[i + 1] - positions[i];
    }
    SetTextColor(dc_, colourRef(colour));
    ExtTextOutW(dc_, x, top, 0, nullptr, wide.data(), static_cast<UINT>(wide.size()), steps.data());
}

void GdiCanvas::drawImage(const Image& image, int x, int y) {
    const PixelRect area = intersect({x, y, image.width, image.height}, clip_);
    if (area.empty() || pixels_ == nullptr) {
        return;
    }
    GdiFlush(); // GDI's pending drawing reaches the bitmap before its pixels are touched
    for (int row = area.y; row < area.bottom(); ++row) {
        const std::uint32_t* source =
            image.pixels.data() + static_cast<std::size_t>(row - y) * image.width;
        std::uint32_t* target = pixels_ + static_cast<std::size_t>(row) * width_;
        for (int column = area.x; column < area.right(); ++column) {
            const std::uint32_t pixel = source[column - x];
            const std::uint32_t alpha = pixel >> 24;
            if (alpha == 255) {
                target[column] = pixel & 0x00FFFFFF;
            } else if (alpha != 0) {
                target[column] = blend(target[column], pixel & 0x00FFFFFF, alpha);
            }
        }
    }
}

} // namespace platform::windows
