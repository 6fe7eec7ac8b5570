/* A small compositor that misbehaves on purpose, for the Wayland back end's tests: it offers
 * just what the program binds (wl_compositor, wl_shm, xdg_wm_base, a seat, an output and,
 * unless told not to, xdg-decoration), shows nothing, and runs one case on the first toplevel:
 *
 *   --no-frames          offers neither xdg-decoration nor wl_subcompositor
 *   --withhold MS        sends the first configure only MS milliseconds after the first commit,
 *                        counting the client's wl_display.sync requests and processor time
 *                        meanwhile
 *   --short-keymap       a keymap whose stated size is 16 times its file's, the text without
 *                        its NUL and blank to the end of its last page; then Return is
 *                        pressed in the window
 *   --never-release      never releases a buffer (else each is released once the next one is
 *                        committed, as compositors do)
 *   --toggles N          once the window shows, its activation toggled N times, each once the
 *                        last was acknowledged
 *   --memory-cap MB      a client whose resident memory passes MB is disconnected ("over_cap"),
 *                        so that a runaway stops before it takes the machine
 *   --burst N            then N configures, as many at once as libwayland-server's buffer
 *                        takes (100), the next hundred once the client acknowledged the last
 *   --output-scale N     the output's scale is N (any 32-bit value), else 1
 *   --scale120 N         offers fractional-scale-v1 and wp_viewporter, and gives each surface
 *                        a preferred scale of N/120 (any 32-bit value)
 *
 * It then asks the window to close (xdg_toplevel.close) and ends when the client goes. It says
 * what it saw on standard output, one "name value" a line ("shown 1", "syncs 3", "cpu_ms 20",
 * "acks 10401", "peak_kb 52000": the client's VmHWM as it is asked to close; "buffer_width
 * 738" and "buffer_height 545": the buffer the window is first shown in), and why it
 * stopped on standard error.
 *
 *   hostile_compositor SOCKET-NAME [options]   (the socket in $XDG_RUNTIME_DIR)
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <wayland-server.h>
#include <xkbcommon/xkbcommon.h>

#include "fractional-scale-v1-server-protocol.h"
#include "viewporter-server-protocol.h"
#include "xdg-decoration-unstable-v1-server-protocol.h"
#include "xdg-shell-server-protocol.h"

enum { BurstChunk = 100 };

typedef void (*request)(void);
#define R(f) ((request)(f))

/* A new object of the client's: its interface, its version, its requests' implementation, the
 * data they are given and what is done when it goes. */
static struct wl_resource* made(struct wl_client* client, const struct wl_interface* interface,
                                int version, uint32_t id, const request* requests, void* data,
                                wl_resource_destroy_func_t gone) {
    struct wl_resource* resource = wl_resource_create(client, interface, version, id);
    wl_resource_set_implementation(resource, requests, data, gone);
    return resource;
}

static struct {
    bool no_frames;
    int withhold_ms;
    bool short_keymap;
    bool never_release;
    int toggles;
    int burst;
    long memory_cap_kb;
    int32_t output_scale;
    uint32_t scale120;
} opt = {.withhold_ms = -1, .output_scale = 1};

static struct wl_display* display;
static struct wl_event_source* withhold_timer;

/* The one client's state that the case needs. */
static struct {
    struct wl_client* client;
    struct wl_resource* keyboard;
    struct surface* main;
    long syncs;
    long acks;
    uint32_t awaited; /* the configure whose ack moves the case on; 0 for none */
    int toggles_left;
    int burst_left;
    bool closed;
    bool active;
    struct timespec withheld_at;
    long cpu_at_withhold;
    long syncs_at_withhold;
} state;

struct surface {
    struct wl_resource* resource;
    struct wl_resource* pending;   /* attached, not committed yet */
    struct wl_resource* committed; /* on screen until the next commit */
    struct wl_list frames;         /* wl_callback resources for the next commit */
    struct wl_resource* xdg;
    struct wl_resource* toplevel;
    bool configure_sent;
    bool acked;
    bool shown;
};

static struct wl_list surfaces; /* every surface, to forget a buffer that goes */

struct surface_link {
    struct wl_list link;
    struct surface* surface;
};

static void noop(void) {}

static void destroy_request(struct wl_client* client, struct wl_resource* resource) {
    (void)client;
    wl_resource_destroy(resource);
}

static long client_cpu_ms(void) {
    pid_t pid = 0;
    char path[64];
    char line[1024];
    wl_client_get_credentials(state.client, &pid, NULL, NULL);
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* file = fopen(path, "r");
    if (file == NULL) {
        return -1;
    }
    const bool read = fgets(line, sizeof line, file) != NULL;
    fclose(file);
    const char* after = read ? strrchr(line, ')') : NULL;
    unsigned long user = 0, system = 0;
    if (after == NULL || sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
                                &user, &system) != 2) {
        return -1;
    }
    return (long)((user + system) * 1000 / (unsigned long)sysconf(_SC_CLK_TCK));
}

/* The client's peak resident memory so far (VmHWM), or its resident memory now (VmRSS). */
static long client_memory_kb(const char* which) {
    pid_t pid = 0;
    char path[64];
    char line[256];
    long peak = -1;
    wl_client_get_credentials(state.client, &pid, NULL, NULL);
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* file = fopen(path, "r");
    while (file != NULL && fgets(line, sizeof line, file) != NULL) {
        if (strncmp(line, which, strlen(which)) == 0 &&
            sscanf(line + strlen(which), ": %ld", &peak) == 1) {
            break;
        }
    }
    if (file != NULL) {
        fclose(file);
    }
    return peak;
}

static long since_ms(const struct timespec* start) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start->tv_sec) * 1000 + (now.tv_nsec - start->tv_nsec) / 1000000;
}

/* --- buffers --- */

static void buffer_gone(struct wl_resource* buffer) {
    struct surface_link* each;
    wl_list_for_each(each, &surfaces, link) {
        if (each->surface->pending == buffer) {
            each->surface->pending = NULL;
        }
        if (each->surface->committed == buffer) {
            each->surface->committed = NULL;
        }
    }
}

static const request buffer_requests[] = {R(destroy_request)};

static void pool_create_buffer(struct wl_client* client, struct wl_resource* pool, uint32_t id,
                               int32_t offset, int32_t width, int32_t height, int32_t stride,
                               uint32_t format) {
    (void)offset, (void)stride, (void)format;
    struct wl_resource* buffer =
        wl_resource_create(client, &wl_buffer_interface, wl_resource_get_version(pool), id);
    /* Its size, kept as its data: the first shown is told. */
    const uintptr_t size = (uintptr_t)(((uint64_t)(uint32_t)width << 32) | (uint32_t)height);
    wl_resource_set_implementation(buffer, buffer_requests, (void*)size, buffer_gone);
}

static const request pool_requests[] = {R(pool_create_buffer), R(destroy_request), R(noop)};

static void shm_create_pool(struct wl_client* client, struct wl_resource* shm, uint32_t id,
                            int32_t fd, int32_t size) {
    (void)size;
    close(fd); /* nothing is shown: the pixels are never read */
    made(client, &wl_shm_pool_interface, wl_resource_get_version(shm), id, pool_requests, NULL,
         NULL);
}

static const request shm_requests[] = {R(shm_create_pool), R(destroy_request)};

static void bind_shm(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* shm =
        made(client, &wl_shm_interface, (int)version, id, shm_requests, NULL, NULL);
    wl_shm_send_format(shm, WL_SHM_FORMAT_ARGB8888);
    wl_shm_send_format(shm, WL_SHM_FORMAT_XRGB8888);
}

/* --- configures and the case --- */

static uint32_t send_configure(struct surface* surface, bool active) {
    struct wl_array states;
    wl_array_init(&states);
    if (active) {
        uint32_t* activated = wl_array_add(&states, sizeof *activated);
        *activated = XDG_TOPLEVEL_STATE_ACTIVATED;
    }
    xdg_toplevel_send_configure(surface->toplevel, 0, 0, &states);
    wl_array_release(&states);
    const uint32_t serial = wl_display_next_serial(display);
    xdg_surface_send_configure(surface->xdg, serial);
    surface->configure_sent = true;
    state.active = active;
    return serial;
}

static void ask_to_close(void) {
    if (!state.closed && state.main != NULL && state.main->toplevel != NULL) {
        state.closed = true;
        printf("acks %ld\npeak_kb %ld\nclosing 1\n", state.acks, client_memory_kb("VmHWM"));
        fflush(stdout);
        xdg_toplevel_send_close(state.main->toplevel);
    }
}

static void press_return(struct surface* surface) {
    if (state.keyboard == NULL) {
        fprintf(stderr, "hostile_compositor: the client asked for no keyboard\n");
        return;
    }
    struct wl_array keys;
    wl_array_init(&keys);
    wl_keyboard_send_enter(state.keyboard, wl_display_next_serial(display), surface->resource,
                           &keys);
    wl_array_release(&keys);
    wl_keyboard_send_modifiers(state.keyboard, wl_display_next_serial(display), 0, 0, 0, 0);
    const uint32_t enter = 28; /* evdev's KEY_ENTER */
    wl_keyboard_send_key(state.keyboard, wl_display_next_serial(display), 1, enter,
                         WL_KEYBOARD_KEY_STATE_PRESSED);
    wl_keyboard_send_key(state.keyboard, wl_display_next_serial(display), 2, enter,
                         WL_KEYBOARD_KEY_STATE_RELEASED);
    printf("pressed_return 1\n");
    fflush(stdout);
}

/* The case's next step, once the window shows and after each awaited ack. */
static void next_step(struct surface* surface) {
    if (state.toggles_left > 0) {
        --state.toggles_left;
        state.awaited = send_configure(surface, !state.active);
        return;
    }
    if (state.burst_left > 0) {
        /* As many at once as the server's buffer for the client holds (4 KB, 36 bytes each),
         * the next ones once the client has acknowledged the last. */
        for (int i = 0; i < BurstChunk && state.burst_left > 0; ++i, --state.burst_left) {
            state.awaited = send_configure(surface, state.burst_left % 2 == 0);
        }
        wl_client_flush(state.client);
        return;
    }
    state.awaited = 0;
    if (opt.short_keymap) {
        press_return(surface); /* the program ends on Return */
        return;
    }
    ask_to_close();
}

static int withheld_over(void* data) {
    struct surface* surface = data;
    printf("syncs %ld\ncpu_ms %ld\nwithheld_ms %ld\n", state.syncs - state.syncs_at_withhold,
           client_cpu_ms() - state.cpu_at_withhold, since_ms(&state.withheld_at));
    fflush(stdout);
    if (surface->toplevel != NULL) {
        send_configure(surface, true);
    }
    wl_display_flush_clients(display);
    return 0;
}

static void first_commit(struct surface* surface) {
    if (opt.withhold_ms < 0) {
        send_configure(surface, true);
        return;
    }
    surface->configure_sent = true; /* withheld: sent by the timer */
    clock_gettime(CLOCK_MONOTONIC, &state.withheld_at);
    state.cpu_at_withhold = client_cpu_ms();
    state.syncs_at_withhold = state.syncs;
    withhold_timer =
        wl_event_loop_add_timer(wl_display_get_event_loop(display), withheld_over, surface);
    wl_event_source_timer_update(withhold_timer, opt.withhold_ms);
}

/* --- surfaces --- */

static void surface_attach(struct wl_client* client, struct wl_resource* resource,
                           struct wl_resource* buffer, int32_t x, int32_t y) {
    (void)client, (void)x, (void)y;
    struct surface* surface = wl_resource_get_user_data(resource);
    surface->pending = buffer;
}

static void frame_unlinked(struct wl_resource* callback) {
    wl_list_remove(wl_resource_get_link(callback));
}

static void surface_frame(struct wl_client* client, struct wl_resource* resource, uint32_t id) {
    struct surface* surface = wl_resource_get_user_data(resource);
    struct wl_resource* callback =
        made(client, &wl_callback_interface, 1, id, NULL, NULL, frame_unlinked);
    wl_list_insert(surface->frames.prev, wl_resource_get_link(callback));
}

static void surface_commit(struct wl_client* client, struct wl_resource* resource) {
    struct surface* surface = wl_resource_get_user_data(resource);
    if (opt.memory_cap_kb > 0) {
        const long resident = client_memory_kb("VmRSS");
        if (resident > opt.memory_cap_kb) {
            printf("over_cap %ld\n", resident);
            fflush(stdout);
            wl_client_post_no_memory(client); /* the client goes once this request is done */
            return;
        }
    }
    if (surface->pending != NULL) {
        if (!opt.never_release && surface->committed != NULL &&
            surface->committed != surface->pending) {
            wl_buffer_send_release(surface->committed);
        }
        surface->committed = surface->pending;
        surface->pending = NULL;
    }
    struct wl_resource *callback, *next;
    wl_resource_for_each_safe(callback, next, &surface->frames) {
        wl_list_remove(wl_resource_get_link(callback));
        wl_list_init(wl_resource_get_link(callback));
        wl_callback_send_done(callback, 0);
        wl_resource_destroy(callback);
    }
    if (surface->toplevel == NULL) {
        return;
    }
    if (!surface->configure_sent) {
        first_commit(surface);
    } else if (surface->acked && surface->committed != NULL && !surface->shown) {
        surface->shown = true;
        printf("shown 1\n");
        const uint64_t size = (uintptr_t)wl_resource_get_user_data(surface->committed);
        printf("buffer_width %d\nbuffer_height %d\n", (int32_t)(uint32_t)(size >> 32),
               (int32_t)(uint32_t)size);
        fflush(stdout);
        if (surface == state.main) {
            next_step(surface);
        }
    }
}

static const request surface_requests[] = {
    R(destroy_request), R(surface_attach), R(noop), R(surface_frame), R(noop), R(noop),
    R(surface_commit),  R(noop),           R(noop), R(noop),          R(noop)};

static void surface_gone(struct wl_resource* resource) {
    struct surface* surface = wl_resource_get_user_data(resource);
    struct surface_link *each, *next;
    wl_list_for_each_safe(each, next, &surfaces, link) {
        if (each->surface == surface) {
            wl_list_remove(&each->link);
            free(each);
        }
    }
    struct wl_resource *callback, *after;
    wl_resource_for_each_safe(callback, after, &surface->frames) {
        wl_list_remove(wl_resource_get_link(callback));
        wl_list_init(wl_resource_get_link(callback));
    }
    if (state.main == surface) {
        state.main = NULL;
    }
    /* The client's resources go in any order when it disconnects. */
    if (surface->xdg != NULL) {
        wl_resource_set_user_data(surface->xdg, NULL);
    }
    if (surface->toplevel != NULL) {
        wl_resource_set_user_data(surface->toplevel, NULL);
    }
    free(surface);
}

static const request region_requests[] = {R(destroy_request), R(noop), R(noop)};

static void compositor_create_surface(struct wl_client* client, struct wl_resource* compositor,
                                      uint32_t id) {
    struct surface* surface = calloc(1, sizeof *surface);
    struct surface_link* link = calloc(1, sizeof *link);
    surface->resource =
        wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(compositor), id);
    wl_list_init(&surface->frames);
    wl_resource_set_implementation(surface->resource, surface_requests, surface, surface_gone);
    link->surface = surface;
    wl_list_insert(&surfaces, &link->link);
}

static void compositor_create_region(struct wl_client* client, struct wl_resource* compositor,
                                     uint32_t id) {
    made(client, &wl_region_interface, wl_resource_get_version(compositor), id, region_requests,
         NULL, NULL);
}

static const request compositor_requests[] = {R(compositor_create_surface),
                                              R(compositor_create_region)};

static void bind_compositor(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    made(client, &wl_compositor_interface, (int)version, id, compositor_requests, NULL, NULL);
}

/* --- xdg-shell --- */

static void toplevel_gone(struct wl_resource* resource) {
    struct surface* surface = wl_resource_get_user_data(resource);
    if (surface != NULL) {
        surface->toplevel = NULL;
    }
}

static const request toplevel_requests[] = {R(destroy_request),
                                            R(noop),
                                            R(noop),
                                            R(noop),
                                            R(noop),
                                            R(noop),
                                            R(noop),
                                            R(noop),
                                            R(noop),
                                            R(noop),
                                            R(noop),
                                            R(noop),
                                            R(noop),
                                            R(noop)};

static void xdg_surface_get_toplevel(struct wl_client* client, struct wl_resource* resource,
                                     uint32_t id) {
    struct surface* surface = wl_resource_get_user_data(resource);
    surface->toplevel = made(client, &xdg_toplevel_interface, wl_resource_get_version(resource), id,
                             toplevel_requests, surface, toplevel_gone);
    if (state.main == NULL) {
        state.main = surface;
        state.toggles_left = opt.toggles;
        state.burst_left = opt.burst;
    }
}

static void xdg_surface_ack(struct wl_client* client, struct wl_resource* resource,
                            uint32_t serial) {
    (void)client;
    struct surface* surface = wl_resource_get_user_data(resource);
    surface->acked = true;
    if (surface == state.main) {
        ++state.acks;
    }
    if (surface == state.main && state.awaited != 0 && serial == state.awaited) {
        next_step(surface);
    }
}

static void xdg_surface_gone(struct wl_resource* resource) {
    struct surface* surface = wl_resource_get_user_data(resource);
    if (surface != NULL) {
        surface->xdg = NULL;
    }
}

static const request xdg_surface_requests[] = {R(destroy_request), R(xdg_surface_get_toplevel),
                                               R(noop), R(noop), R(xdg_surface_ack)};

static void shell_get_xdg_surface(struct wl_client* client, struct wl_resource* shell, uint32_t id,
                                  struct wl_resource* surface_resource) {
    struct surface* surface = wl_resource_get_user_data(surface_resource);
    surface->xdg = made(client, &xdg_surface_interface, wl_resource_get_version(shell), id,
                        xdg_surface_requests, surface, xdg_surface_gone);
}

static const request shell_requests[] = {R(destroy_request), R(noop), R(shell_get_xdg_surface),
                                         R(noop)};

static void bind_shell(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    made(client, &xdg_wm_base_interface, (int)version, id, shell_requests, NULL, NULL);
}

/* --- xdg-decoration --- */

static void decoration_set_mode(struct wl_client* client, struct wl_resource* resource,
                                uint32_t mode) {
    (void)client, (void)mode;
    zxdg_toplevel_decoration_v1_send_configure(resource,
                                               ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
}

static const request decoration_requests[] = {R(destroy_request), R(decoration_set_mode), R(noop)};

static void manager_get_decoration(struct wl_client* client, struct wl_resource* manager,
                                   uint32_t id, struct wl_resource* toplevel) {
    (void)toplevel;
    made(client, &zxdg_toplevel_decoration_v1_interface, wl_resource_get_version(manager), id,
         decoration_requests, NULL, NULL);
}

static const request manager_requests[] = {R(destroy_request), R(manager_get_decoration)};

static void bind_decorations(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    made(client, &zxdg_decoration_manager_v1_interface, (int)version, id, manager_requests, NULL,
         NULL);
}

/* --- the seat --- */

/* The keymap in a file of its own: the whole text with its NUL, or (--short-keymap) without it
 * and said to be 16 times larger. */
static void send_keymap(struct wl_resource* keyboard) {
    struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    struct xkb_keymap* keymap =
        context != NULL ? xkb_keymap_new_from_names(context, NULL, XKB_KEYMAP_COMPILE_NO_FLAGS)
                        : NULL;
    char* text =
        keymap != NULL ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : NULL;
    if (text == NULL) {
        fprintf(stderr, "hostile_compositor: no keymap to send (xkeyboard-config?)\n");
        exit(2);
    }
    size_t length = strlen(text) + 1;
    if (opt.short_keymap) {
        /* Blank lines to the end of its last page, so that no NUL follows in the file's pages. */
        const size_t page = (size_t)sysconf(_SC_PAGESIZE);
        const size_t whole = (length + page - 1) / page * page;
        text = realloc(text, whole);
        memset(text + length - 1, '\n', whole - length + 1);
        length = whole;
    }
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, length) != (ssize_t)length) {
        fprintf(stderr, "hostile_compositor: keymap file: %s\n", strerror(errno));
        exit(2);
    }
    const uint32_t said = (uint32_t)(opt.short_keymap ? length * 16 : length);
    wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, said);
    close(fd);
    free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
}

static const request pointer_requests[] = {R(noop), R(destroy_request)};
static const request keyboard_requests[] = {R(destroy_request)};

static void keyboard_gone(struct wl_resource* resource) {
    if (state.keyboard == resource) {
        state.keyboard = NULL;
    }
}

static void seat_get_pointer(struct wl_client* client, struct wl_resource* seat, uint32_t id) {
    made(client, &wl_pointer_interface, wl_resource_get_version(seat), id, pointer_requests, NULL,
         NULL);
}

static void seat_get_keyboard(struct wl_client* client, struct wl_resource* seat, uint32_t id) {
    struct wl_resource* keyboard =
        made(client, &wl_keyboard_interface, wl_resource_get_version(seat), id, keyboard_requests,
             NULL, keyboard_gone);
    state.keyboard = keyboard;
    send_keymap(keyboard);
}

static const request seat_requests[] = {R(seat_get_pointer), R(seat_get_keyboard), R(noop),
                                        R(destroy_request)};

static void bind_seat(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* seat =
        made(client, &wl_seat_interface, (int)version, id, seat_requests, NULL, NULL);
    wl_seat_send_capabilities(seat, WL_SEAT_CAPABILITY_POINTER | WL_SEAT_CAPABILITY_KEYBOARD);
    if (version >= WL_SEAT_NAME_SINCE_VERSION) {
        wl_seat_send_name(seat, "seat0");
    }
}

static const request output_requests[] = {R(destroy_request)};

static void bind_output(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* output =
        made(client, &wl_output_interface, (int)version, id, output_requests, NULL, NULL);
    wl_output_send_geometry(output, 0, 0, 340, 270, WL_OUTPUT_SUBPIXEL_UNKNOWN, "test", "test",
                            WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(output, WL_OUTPUT_MODE_CURRENT, 1280, 1024, 60000);
    if (version >= WL_OUTPUT_SCALE_SINCE_VERSION) {
        wl_output_send_scale(output, opt.output_scale);
    }
    if (version >= WL_OUTPUT_DONE_SINCE_VERSION) {
        wl_output_send_done(output);
    }
}

/* --- fractional scales and viewports, offered with --scale120 --- */

static const request viewport_requests[] = {R(destroy_request), R(noop), R(noop)};

static void viewporter_get_viewport(struct wl_client* client, struct wl_resource* resource,
                                    uint32_t id, struct wl_resource* surface) {
    (void)surface;
    made(client, &wp_viewport_interface, wl_resource_get_version(resource), id, viewport_requests,
         NULL, NULL);
}

static const request viewporter_requests[] = {R(destroy_request), R(viewporter_get_viewport)};

static void bind_viewporter(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    made(client, &wp_viewporter_interface, (int)version, id, viewporter_requests, NULL, NULL);
}

static const request fractional_requests[] = {R(destroy_request)};

static void fractional_get_scale(struct wl_client* client, struct wl_resource* resource,
                                 uint32_t id, struct wl_resource* surface) {
    (void)surface;
    struct wl_resource* fractional =
        made(client, &wp_fractional_scale_v1_interface, wl_resource_get_version(resource), id,
             fractional_requests, NULL, NULL);
    wp_fractional_scale_v1_send_preferred_scale(fractional, opt.scale120);
}

static const request fractional_manager_requests[] = {R(destroy_request), R(fractional_get_scale)};

static void bind_fractional(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    made(client, &wp_fractional_scale_manager_v1_interface, (int)version, id,
         fractional_manager_requests, NULL, NULL);
}

/* --- the client --- */

static void count_syncs(void* data, enum wl_protocol_logger_type type,
                        const struct wl_protocol_logger_message* message) {
    (void)data;
    if (type == WL_PROTOCOL_LOGGER_REQUEST && strcmp(message->message->name, "sync") == 0 &&
        strcmp(wl_resource_get_class(message->resource), "wl_display") == 0) {
        ++state.syncs;
    }
}

static void client_gone(struct wl_listener* listener, void* data) {
    (void)listener, (void)data;
    printf("disconnected 1\n");
    fflush(stdout);
    wl_display_terminate(display);
}

static struct wl_listener client_listener = {.notify = client_gone};

static void client_created(struct wl_listener* listener, void* data) {
    (void)listener;
    if (state.client != NULL) {
        return; /* one client a run */
    }
    state.client = data;
    wl_client_add_destroy_listener(state.client, &client_listener);
}

static struct wl_listener created_listener = {.notify = client_created};

static int usage(void) {
    fprintf(stderr,
            "usage: hostile_compositor SOCKET-NAME [--no-frames] [--withhold MS] "
            "[--short-keymap] [--never-release] [--toggles N] [--burst N] [--memory-cap MB] "
            "[--output-scale N] [--scale120 N]\n");
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    for (int i = 2; i < argc; ++i) {
        const bool valued = i + 1 < argc;
        if (strcmp(argv[i], "--no-frames") == 0) {
            opt.no_frames = true;
        } else if (strcmp(argv[i], "--short-keymap") == 0) {
            opt.short_keymap = true;
        } else if (strcmp(argv[i], "--never-release") == 0) {
            opt.never_release = true;
        } else if (strcmp(argv[i], "--withhold") == 0 && valued) {
            opt.withhold_ms = atoi(argv[++i]);
        } else if (strcmp(argv[i], "--toggles") == 0 && valued) {
            opt.toggles = atoi(argv[++i]);
        } else if (strcmp(argv[i], "--memory-cap") == 0 && valued) {
            opt.memory_cap_kb = atol(argv[++i]) * 1024;
        } else if (strcmp(argv[i], "--burst") == 0 && valued) {
            opt.burst = atoi(argv[++i]);
        } else if (strcmp(argv[i], "--output-scale") == 0 && valued) {
            opt.output_scale = (int32_t)strtol(argv[++i], NULL, 0);
        } else if (strcmp(argv[i], "--scale120") == 0 && valued) {
            opt.scale120 = (uint32_t)strtoul(argv[++i], NULL, 0);
        } else {
            return usage();
        }
    }
    wl_list_init(&surfaces);
    display = wl_display_create();
    if (display == NULL || wl_display_add_socket(display, argv[1]) != 0) {
        fprintf(stderr, "hostile_compositor: cannot listen on %s: %s\n", argv[1], strerror(errno));
        return 1;
    }
    wl_global_create(display, &wl_compositor_interface, 4, NULL, bind_compositor);
    wl_global_create(display, &wl_shm_interface, 1, NULL, bind_shm);
    wl_global_create(display, &xdg_wm_base_interface, 2, NULL, bind_shell);
    wl_global_create(display, &wl_seat_interface, 5, NULL, bind_seat);
    wl_global_create(display, &wl_output_interface, 2, NULL, bind_output);
    if (!opt.no_frames) {
        wl_global_create(display, &zxdg_decoration_manager_v1_interface, 1, NULL, bind_decorations);
    }
    if (opt.scale120 > 0) {
        wl_global_create(display, &wp_viewporter_interface, 1, NULL, bind_viewporter);
        wl_global_create(display, &wp_fractional_scale_manager_v1_interface, 1, NULL,
                         bind_fractional);
    }
    struct wl_protocol_logger* logger = wl_display_add_protocol_logger(display, count_syncs, NULL);
    wl_display_add_client_created_listener(display, &created_listener);
    printf("listening 1\n");
    fflush(stdout);
    wl_display_run(display);
    wl_protocol_logger_destroy(logger);
    if (withhold_timer != NULL) {
        wl_event_source_remove(withhold_timer);
    }
    wl_display_destroy(display);
    return 0;
}
