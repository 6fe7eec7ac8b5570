// One window of the program on Wayland: its surface, painted by the form renderer into shared
// memory at the output's scale, its toplevel, and its button's input. The main window and the
// box each own one.
#pragma once

#include "platform/drawing/button_behaviour.h"
#include "platform/drawing/canvas.h"
#include "platform/drawing/picture_cache.h"
#include "platform/drawing/renderer.h"
#include "platform/form.h"
#include "platform/linux/atspi_bridge.h"
#include "platform/wayland/freetype_fonts.h"
#include "platform/wayland/seat.h"
#include "platform/wayland/shm_buffer.h"
#include "platform/wayland/toplevel.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

struct wl_surface;
struct wl_callback;
struct wp_fractional_scale_v1;
struct wp_viewport;

namespace platform::wayland_backend {

// What a window's input asks of its owner.
enum class ButtonInput { Click, Close };

struct FormSurfaceSettings {
    TextView title;
    bool escapeClicks = false; // Escape clicks the button (the box)
    Toplevel* parent = nullptr;
};

struct FormSurfaceEvents {
    std::function<void(ButtonInput)> input; // a click or Alt+F4, as it happens
    std::function<void(bool active)> activeChanged;
    std::function<void()> closeRequested;
};

class FormSurface final : public InputTarget {
  public:
    // Made and painted, not yet shown. Raises run-time error 7 when the memory for its pixels
    // cannot be had.
    // Screen readers are told of it through `accessibility`.
    FormSurface(WaylandConnection& connection, Seat& seat, PictureCache& pictures,
                FreeTypeFonts& fonts, linux_backend::AtspiBridge& accessibility,
                const FormDescription& form, int dpi, int scale,
                const FormSurfaceSettings& settings, FormSurfaceEvents events);
    ~FormSurface() override;
    FormSurface(const FormSurface&) = delete;
    FormSurface& operator=(const FormSurface&) = delete;

    const FormDescription& form() const { return form_; }
    // Gives the surface its toplevel: the compositor's first configure shows it.
    void show(Shell& shell);
    bool hasToplevel() const { return toplevel_ != nullptr; }
    Toplevel& toplevel() { return *toplevel_; }
    bool shown() const { return shown_; }
    // The compositor has drawn the first picture: the window is on the screen, placed.
    bool presented() const { return presented_; }

    // Paints the state if it changed and puts it on the surface (once the toplevel is
    // configured).
    void redraw();
    // The focus mark shown or gone; painted at once unless `paintLater` (the caller redraws).
    void showFocus(bool focused, bool paintLater = false);
    // False when the window has no such control.
    bool setCaption(TextView control, const Text& caption);
    void releaseHolds();
    // The window laid out again at that DPI, its buffers at that scale: it has moved to an
    // output of another scale.
    void rescale(int dpi, int scale);
    // The same at a fractional scale the compositor prefers (in 120ths), drawn through a
    // viewport.
    void rescaleFractional(int dpi, int scale120);
    // The desktop's colours or text scaling changed (the connection has them): laid out and
    // painted again.
    void desktopChanged();
    // While a box holds the input, the window's own input does nothing.
    void holdInput(bool held) { inputHeld_ = held; }

    void pointerPressed(int x, int y) override;
    void pointerMoved(int x, int y) override;
    void pointerReleased(int x, int y) override;
    void keyPressed(std::uint32_t symbol, bool alt) override;
    void keyReleased(std::uint32_t symbol) override;
    void keyboardLeft() override;

  private:
    // The button's behaviour given one piece of input; its look drawn, its click told.
    void handle(const ButtonEvent& event);
    // The surface entered or left an output: the largest scale of those it is on now.
    void outputsChanged();
    static void onEnter(void* data, wl_surface* surface, wl_output* output);
    static void onLeave(void* data, wl_surface* surface, wl_output* output);
    static void onFirstFrame(void* data, wl_callback* callback, std::uint32_t time);
    static void onPreferredScale(void* data, wp_fractional_scale_v1* fractional,
                                 std::uint32_t scale120);
    // The buffers and the surface's size for the renderer's client area at the scale.
    void resizeBuffers();
    int logicalWidth() const;
    int logicalHeight() const;
    void commit();

    WaylandConnection& wayland_;
    Seat& seat_;
    FreeTypeFonts& fonts_;
    linux_backend::AtspiBridge& accessibility_;
    Window spokenId_; // the number screen readers know the window by
    const FormDescription& form_;
    PictureCache& pictures_;
    std::unique_ptr<FormRenderer> renderer_;
    int scale_;        // the buffer scale where the compositor offers no fractional one
    int scale120_ = 0; // the fractional scale in 120ths, 0 without one
    int width_;
    int height_;
    bool escapeClicks_;
    RenderState state_;
    ButtonBehaviour button_;
    FormSurfaceEvents events_;
    Text title_;
    Toplevel* parent_;
    wl_surface* surface_ = nullptr;
    std::unique_ptr<Toplevel> toplevel_;
    struct Painted {
        std::unique_ptr<ShmBuffer> buffer;
        std::unique_ptr<Canvas> canvas;
        RenderState state;
        bool valid = false;
    };
    std::deque<Painted> buffers_; // where the surface's pictures are kept, stable in place
    Painted* current_ = nullptr;  // the latest picture
    Painted* attached_ = nullptr; // the picture the surface has
    bool shown_ = false;
    bool presented_ = false;
    wl_callback* firstFrame_ = nullptr;
    bool inputHeld_ = false;
    std::vector<wl_output*> outputs_; // the outputs the surface is on
    wp_fractional_scale_v1* fractional_ = nullptr;
    wp_viewport* viewport_ = nullptr;
};

// Runs `work` with a canvas that draws nowhere, for measuring text.
void measureText(FreeTypeFonts& fonts, const std::function<void(Canvas&)>& work);

} // namespace platform::wayland_backend
