// One window of the program on Wayland: its surface and toplevel, which present what the window
// core (platform/window/window_core.h) paints, into shared memory at the output's scale; the
// seat's input and the toplevel's events are turned into the core's. The main window and the
// box each own one, and are its core's Owner.
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/drawing/picture_cache.h"
#include "platform/form.h"
#include "platform/linux/atspi_bridge.h"
#include "platform/linux/atspi_window_link.h"
#include "platform/wayland/freetype_fonts.h"
#include "platform/wayland/seat.h"
#include "platform/wayland/shm_buffer.h"
#include "platform/wayland/toplevel.h"
#include "platform/wayland/wayland_events.h"
#include "platform/window/window_core.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct wl_callback;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;

namespace platform::wayland_backend {

struct FormSurfaceSettings {
    TextView title;
    WindowSettings behaviour; // Escape's close (the box), the first showing's activation
    Toplevel* parent = nullptr;
    bool busyPointerShows = true; // the program's busy pointer shows over it (not the box)
    // Once the window shows, what changes in one turn of this loop is painted together, after
    // it; none: every change at once.
    WaylandEventSource* events = nullptr;
};

class FormSurface final : public InputTarget, private WindowSurface {
  public:
    // At most this many pictures with the compositor at once: a picture owed while it holds
    // them all waits for its release, so that a compositor that never lets go costs no memory.
    static constexpr std::size_t MostBuffers = 3;

    // Made and painted, not yet shown. Raises run-time error 7 when the memory for its pixels
    // cannot be had. Screen readers are told of it through `accessibility`.
    FormSurface(WaylandConnection& connection, Seat& seat, PictureCache& pictures,
                FreeTypeFonts& fonts, linux_backend::AtspiBridge& accessibility,
                const FormDescription& form, int dpi, int scale,
                const FormSurfaceSettings& settings, WindowCore::Owner& owner);
    ~FormSurface() override;
    FormSurface(const FormSurface&) = delete;
    FormSurface& operator=(const FormSurface&) = delete;

    const FormDescription& form() const { return core_.form(); }
    WindowCore& core() { return core_; }
    // Gives the surface its toplevel: the compositor's first configure shows it.
    void show(Shell& shell);
    bool hasToplevel() const { return toplevel_ != nullptr; }
    Toplevel& toplevel() { return *toplevel_; }
    bool shown() const { return shown_; }
    // The compositor has drawn the first picture: the window is on the screen, placed.
    bool presented() const { return presented_; }
    // How many pictures the surface keeps now.
    std::size_t buffers() const { return buffers_.size(); }

    // Paints the state if it changed and puts it on the surface (once the toplevel is
    // configured).
    void redraw() { core_.redraw(); }
    // The window laid out again at that DPI, its buffers at that scale: it has moved to an
    // output of another scale.
    void rescale(int dpi, int scale);
    // The same at a fractional scale the compositor prefers (in 120ths), drawn through a
    // viewport.
    void rescaleFractional(int dpi, int scale120);
    // The desktop's colours or text scaling changed (the connection has them): laid out and
    // painted again.
    void desktopChanged();

    void pointerPressed(int x, int y) override;
    void pointerMoved(int x, int y) override;
    void pointerReleased(int x, int y) override;
    void keyPressed(std::uint32_t symbol, bool alt) override;
    void keyReleased(std::uint32_t symbol) override;
    void keyboardLeft() override;
    linux_backend::AccessibleWindowId spokenId() const override { return spoken_->id(); }

  private:
    void present(const FormRenderer& renderer, const RenderState& state) override;
    void paint(const FormRenderer& renderer, const RenderState& state);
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
    static void onShownAnswer(void* data, wl_callback* callback, std::uint32_t);

    struct Painted {
        std::unique_ptr<ShmBuffer> buffer;
        std::unique_ptr<Canvas> canvas;
        std::optional<RenderState> state; // what it holds; none before its first paint
    };
    // A buffer the compositor does not hold, the one that holds `state` first; a new one while
    // fewer than MostBuffers are kept; null when none is free, or memory for one is not there.
    Painted* freeBuffer(const RenderState& state);
    void released();

    WaylandConnection& wayland_;
    Seat& seat_;
    FreeTypeFonts& fonts_;
    PictureCache& pictures_;
    WindowCore core_;
    std::unique_ptr<linux_backend::AtspiWindowLink> spoken_;
    int scale_;        // the buffer scale where the compositor offers no fractional one
    int scale120_ = 0; // the fractional scale in 120ths, 0 without one
    int width_;
    int height_;
    Text title_;
    Toplevel* parent_;
    bool busyPointerShows_;
    WaylandEventSource* events_;
    bool paintQueued_ = false;
    // Work queued for the loop runs only while the surface is there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    wl_surface* surface_ = nullptr;
    std::unique_ptr<Toplevel> toplevel_;
    std::vector<std::unique_ptr<Painted>> buffers_; // at most MostBuffers
    Painted* current_ = nullptr;                    // the latest picture
    Painted* attached_ = nullptr; // the picture the surface was given, unchanged since
    bool owed_ = false;           // a picture waits for a buffer the compositor releases
    bool shown_ = false;
    // The compositor's answer to the first picture: what it says with it (the activation)
    // comes before the first showing counts.
    wl_callback* shownAnswer_ = nullptr;
    // The first picture drawn on screen (a box placed over its window waits for it).
    bool presented_ = false;
    wl_callback* firstFrame_ = nullptr;
    std::vector<wl_output*> outputs_; // the outputs the surface is on
    wp_fractional_scale_v1* fractional_ = nullptr;
    wp_viewport* viewport_ = nullptr;
};

// Runs `work` with a canvas that draws nowhere, for measuring text.
void measureText(FreeTypeFonts& fonts, const std::function<void(Canvas&)>& work);

} // namespace platform::wayland_backend
