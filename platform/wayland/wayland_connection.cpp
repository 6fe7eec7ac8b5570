#include "platform/wayland/wayland_connection.h"

#include "platform/drawing/dpi_range.h"
#include "platform/linux/linux_system.h"

#include "fractional-scale-client-protocol.h"
#include "gtk-shell-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include <wayland-client.h>

namespace platform::wayland_backend {

namespace {

void onShellPing(void*, xdg_wm_base* shell, std::uint32_t serial) {
    xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener shellListener{onShellPing};

WaylandOutput* outputOf(void* data, wl_output* output) {
    auto* connection = static_cast<WaylandConnection*>(data);
    for (WaylandOutput& known : connection->outputs) {
        if (known.output == output) {
            return &known;
        }
    }
    return nullptr;
}

void onOutputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                      std::int32_t, const char*, const char*, std::int32_t) {}
void onOutputMode(void* data, wl_output* output, std::uint32_t flags, std::int32_t width,
                  std::int32_t height, std::int32_t) {
    if (WaylandOutput* known = outputOf(data, output);
        known != nullptr && (flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        known->width = width;
        known->height = height;
    }
}
void onOutputDone(void*, wl_output*) {}
void onOutputScale(void* data, wl_output* output, std::int32_t factor) {
    if (WaylandOutput* known = outputOf(data, output); known != nullptr) {
        known->scale = boundedScale(factor);
    }
}
// Bound at version 2: no name or description comes.
const wl_output_listener outputListener{onOutputGeometry, onOutputMode, onOutputDone,
                                        onOutputScale,    nullptr,      nullptr};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    auto* connection = static_cast<WaylandConnection*>(data);
    auto bind = [&](const wl_interface& wanted, std::uint32_t highest) {
        return wl_registry_bind(registry, name, &wanted, std::min(version, highest));
    };
    const std::string_view which = interface;
    if (which == wl_compositor_interface.name) {
        connection->compositor = static_cast<wl_compositor*>(bind(wl_compositor_interface, 4));
    } else if (which == wl_shm_interface.name) {
        connection->shm = static_cast<wl_shm*>(bind(wl_shm_interface, 1));
    } else if (which == wl_seat_interface.name && connection->seatName == 0) {
        connection->seatName = name;
        connection->seatVersion = std::min(version, 5u);
    } else if (which == xdg_wm_base_interface.name) {
        connection->shell = static_cast<xdg_wm_base*>(bind(xdg_wm_base_interface, 2));
        xdg_wm_base_add_listener(connection->shell, &shellListener, nullptr);
    } else if (which == zxdg_decoration_manager_v1_interface.name) {
        connection->decorations =
            static_cast<zxdg_decoration_manager_v1*>(bind(zxdg_decoration_manager_v1_interface, 1));
    } else if (which == wp_viewporter_interface.name) {
        connection->viewporter = static_cast<wp_viewporter*>(bind(wp_viewporter_interface, 1));
    } else if (which == wp_fractional_scale_manager_v1_interface.name) {
        connection->fractionalScale = static_cast<wp_fractional_scale_manager_v1*>(
            bind(wp_fractional_scale_manager_v1_interface, 1));
    } else if (which == gtk_shell1_interface.name) {
        connection->gtkShell = static_cast<gtk_shell1*>(bind(gtk_shell1_interface, 4));
    } else if (which == wl_subcompositor_interface.name) {
        connection->subcompositorOffered = true;
    } else if (which == wl_output_interface.name) {
        WaylandOutput output;
        output.name = name;
        output.output = static_cast<wl_output*>(bind(wl_output_interface, 2));
        connection->outputs.push_back(output);
        wl_output_add_listener(connection->outputs.back().output, &outputListener, connection);
    }
}

void onGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto& outputs = static_cast<WaylandConnection*>(data)->outputs;
    for (auto it = outputs.begin(); it != outputs.end(); ++it) {
        if (it->name == name) {
            wl_output_destroy(it->output);
            outputs.erase(it);
            return;
        }
    }
}
const wl_registry_listener registryListener{onGlobal, onGlobalRemove};

} // namespace

bool WaylandConnection::open() {
    display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return false;
    }
    // The outputs are bound in the registry's answer; their scales come in the next one.
    outputs.reserve(8);
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, this);
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0 ||
        compositor == nullptr || shm == nullptr || shell == nullptr) {
        close();
        return false;
    }
    return true;
}

void WaylandConnection::close() {
    if (display == nullptr) {
        return;
    }
    for (const WaylandOutput& output : outputs) {
        wl_output_destroy(output.output);
    }
    outputs.clear();
    if (gtkShell != nullptr) {
        gtk_shell1_destroy(gtkShell);
    }
    if (fractionalScale != nullptr) {
        wp_fractional_scale_manager_v1_destroy(fractionalScale);
    }
    if (viewporter != nullptr) {
        wp_viewporter_destroy(viewporter);
    }
    if (decorations != nullptr) {
        zxdg_decoration_manager_v1_destroy(decorations);
    }
    if (shell != nullptr) {
        xdg_wm_base_destroy(shell);
    }
    if (shm != nullptr) {
        wl_shm_destroy(shm);
    }
    if (compositor != nullptr) {
        wl_compositor_destroy(compositor);
    }
    if (registry != nullptr) {
        wl_registry_destroy(registry);
    }
    gtkShell = nullptr;
    fractionalScale = nullptr;
    viewporter = nullptr;
    decorations = nullptr;
    shell = nullptr;
    seatName = 0;
    subcompositorOffered = false;
    shm = nullptr;
    compositor = nullptr;
    registry = nullptr;
    wl_display_disconnect(display);
    display = nullptr;
}

int WaylandConnection::scale() const {
    int largest = 1;
    for (const WaylandOutput& output : outputs) {
        largest = std::max(largest, output.scale);
    }
    return largest;
}

int WaylandConnection::dpiAt(int scale) const {
    return dpiAt120(120 * scale);
}

int WaylandConnection::dpiAt120(int scale120) const {
    std::optional<std::string_view> override;
    if (const char* value = std::getenv("PRAVELON_DPI"); value != nullptr && *value != 0) {
        override = value;
    }
    if (override) {
        return linux_system::chooseDpi(override, std::nullopt, 0, 0);
    }
    // The desktop's text scaling on the scale's DPI, both bounded (dpi_range.h).
    const std::int64_t product =
        std::int64_t{DesignDpi} * boundedScale120(scale120) * std::clamp(textScale1000, 500, 3000);
    return boundedDpi((product + 60'000) / 120'000);
}

int WaylandConnection::screenWidth() const {
    int widest = 0;
    for (const WaylandOutput& output : outputs) {
        widest = std::max(widest, output.width);
    }
    return widest;
}

} // namespace platform::wayland_backend
