// The connection to the Wayland compositor: the globals the back end binds, the outputs' scales,
// and the DPI the windows are drawn at.
#pragma once

#include "platform/drawing/palette.h"

#include <cstdint>
#include <optional>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_output;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct gtk_shell1;

namespace platform::wayland_backend {

struct WaylandOutput {
    wl_output* output = nullptr;
    std::uint32_t name = 0;
    int scale = 1;
    int width = 0; // the current mode, in output pixels
    int height = 0;
};

struct WaylandConnection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    // The seat is bound by its user (seat.h), so that its first answers have a listener.
    std::uint32_t seatName = 0;
    std::uint32_t seatVersion = 0;
    xdg_wm_base* shell = nullptr;
    // Offered by some compositors only; null where they are not.
    zxdg_decoration_manager_v1* decorations = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractionalScale = nullptr;
    gtk_shell1* gtkShell = nullptr; // GNOME Shell's (gtk_shell.h)
    // Whether wl_subcompositor is offered (libdecor draws its frames in subsurfaces).
    bool subcompositorOffered = false;
    std::vector<WaylandOutput> outputs;
    // The high-contrast palette the windows are painted in (platform/window/high_contrast.h,
    // from the desktop portal's settings: desktop_portal.h); none: the design's colours.
    std::optional<Palette> highContrast;
    // The desktop's text scaling, the DPI's factor in thousandths (desktop_portal.h).
    int textScale1000 = 1000;

    WaylandConnection() = default;
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;
    ~WaylandConnection() { close(); }

    // The compositor named by WAYLAND_DISPLAY (wayland-0 when unset), with its globals and its
    // outputs' first answers; false when there is none, or it lacks a shell or shared memory.
    bool open();
    void close();

    // The largest integer scale of the outputs (1 when none says).
    int scale() const;
    // The window's DPI: PRAVELON_DPI where set, else 96 times the scale (the largest of the
    // outputs', or the one given) times the desktop's text scaling.
    int dpi() const { return dpiAt(scale()); }
    int dpiAt(int scale) const;
    // The same at a fractional scale, in 120ths.
    int dpiAt120(int scale120) const;
    // The widest output, in its own pixels (0 when none says).
    int screenWidth() const;
};

} // namespace platform::wayland_backend
