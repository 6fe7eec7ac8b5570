#include "platform/windows/gdi_canvas.h"

#include "platform/windows/wide_text.h"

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

void GdiCanvas::drawText(const FontRequest& font, TextView run, int x, int top, Rgb colour) {
    if (run.empty()) {
        return;
    }
    select(font);
    const std::wstring wide = toWide(run);
    // Each character at its place by the design advances (see fonts.h).
    const std::vector<int> positions = fonts_.positions(fonts_.font(font), run);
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
