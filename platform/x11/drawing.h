// The drawing layer of the X back end: the fonts, the pictures, the pointer and the off-screen
// surfaces the windows are painted into, with plain functions. It knows nothing of events.
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/drawing/picture_cache.h"
#include "platform/x11/program_pointer.h"
#include "platform/x11/xft_canvas.h"

#include <functional>
#include <memory>

#include <X11/Xlib.h>

namespace platform::x11_backend {

// A window's picture off the screen: a pixmap of the window's size, its canvas, and the copy of
// a part of it to the window, so that nothing flickers.
class Surface {
  public:
    // The pixmap and the GC that copies it; whether the server made them shows in the errors of
    // the caller's XErrorTrap, and in made().
    Surface(Display* display, int screen, Window window, int width, int height,
            XftFontCache& fonts);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    bool made() const { return pixmap_ != 0 && gc_ != nullptr; }
    // The Xft canvas that paints the pixmap, made at its first use.
    Canvas& canvas();
    // Copies that part of the pixmap to the same place of the window.
    void present(int x, int y, int width, int height) const;

  private:
    Display* display_;
    int screen_;
    Window window_;
    Pixmap pixmap_ = 0;
    GC gc_ = nullptr;
    XftFontCache& fonts_;
    std::unique_ptr<XftCanvas> canvas_;
};

class Drawing {
  public:
    Drawing(Display* display, int screen);
    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    XftFontCache& fonts() { return *fonts_; }
    PictureCache& pictures() { return pictures_; }
    ProgramPointer& pointer() { return pointer_; }

    // The surface of a window of that size, to be made inside the caller's XErrorTrap.
    std::unique_ptr<Surface> surface(Window window, int width, int height);
    // Runs `work` with a canvas that draws nowhere, for measuring text.
    void measure(const std::function<void(Canvas&)>& work);

  private:
    Display* display_;
    int screen_;
    ProgramPointer pointer_;
    PictureCache pictures_;
    std::unique_ptr<XftFontCache> fonts_;
};

} // namespace platform::x11_backend
