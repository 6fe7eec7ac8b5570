// Sets the scale of a KDE compositor's output live, as the desktop's display settings do:
// through kde_output_management_v2, one configuration holding the new scale, applied. Prints
// "applied" and ends with status 0 once the compositor has applied it; says why and ends with
// status 1 when it refuses it or offers no output management.
//
//     output_scale SCALE    (the first output's new scale, e.g. 1.25)
#include "kde-output-device-v2-client-protocol.h"
#include "kde-output-management-v2-client-protocol.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wayland-client.h>

namespace {

struct Globals {
    kde_output_device_v2* device = nullptr;
    kde_output_management_v2* management = nullptr;
};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, kde_output_device_v2_interface.name) == 0 &&
        globals->device == nullptr) {
        globals->device = static_cast<kde_output_device_v2*>(
            wl_registry_bind(registry, name, &kde_output_device_v2_interface, 1));
    } else if (std::strcmp(interface, kde_output_management_v2_interface.name) == 0) {
        globals->management = static_cast<kde_output_management_v2*>(
            wl_registry_bind(registry, name, &kde_output_management_v2_interface, 1));
    }
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener{onGlobal, onGlobalRemove};

enum class Outcome { waiting, applied, failed };

void onApplied(void* data, kde_output_configuration_v2*) {
    *static_cast<Outcome*>(data) = Outcome::applied;
}
void onFailed(void* data, kde_output_configuration_v2*) {
    *static_cast<Outcome*>(data) = Outcome::failed;
}
const kde_output_configuration_v2_listener configurationListener{onApplied, onFailed};

} // namespace

int main(int argc, char** argv) {
    char* end = nullptr;
    const double scale = argc == 2 ? std::strtod(argv[1], &end) : 0;
    if (argc != 2 || end == argv[1] || *end != '\0' || !(scale > 0 && scale <= 10)) {
        std::fprintf(stderr, "usage: output_scale SCALE (above 0, at most 10)\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "output_scale: no Wayland compositor to connect to\n");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    if (globals.device == nullptr || globals.management == nullptr) {
        std::fprintf(stderr, "output_scale: the compositor offers no %s\n",
                     globals.device == nullptr ? "output device" : "output management");
        wl_display_disconnect(display);
        return 1;
    }
    // The device's description first: the compositor takes a configuration only for a device
    // whose state it has sent.
    wl_display_roundtrip(display);
    Outcome outcome = Outcome::waiting;
    kde_output_configuration_v2* configuration =
        kde_output_management_v2_create_configuration(globals.management);
    kde_output_configuration_v2_add_listener(configuration, &configurationListener, &outcome);
    kde_output_configuration_v2_scale(configuration, globals.device, wl_fixed_from_double(scale));
    kde_output_configuration_v2_apply(configuration);
    while (outcome == Outcome::waiting && wl_display_dispatch(display) != -1) {
    }
    if (outcome != Outcome::applied) {
        std::fprintf(stderr, "output_scale: the compositor %s the scale %g\n",
                     outcome == Outcome::failed ? "refused" : "went away before applying", scale);
        wl_display_disconnect(display);
        return 1;
    }
    std::printf("applied\n");
    kde_output_configuration_v2_destroy(configuration);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
