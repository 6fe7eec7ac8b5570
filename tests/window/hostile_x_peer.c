/* Another X client that misbehaves on purpose, for the X back end's tests:
 *
 *   hostile_x_peer settings OWNER      takes the screen's XSETTINGS selection with OWNER (a
 *                                      window id, or "new" for a window of its own) and says so
 *                                      (MANAGER); then reads commands, one a line:
 *                                        write BYTES DPI COUNT   the settings COUNT times over,
 *                                                                each about BYTES long, with
 *                                                                Xft/DPI at DPI
 *                                      answering "ok" to each; holds the selection until its
 *                                      standard input ends
 *   hostile_x_peer root-string NAME VALUE COUNT
 *                                      sets the root window's STRING property NAME to VALUE
 *                                      COUNT times over
 *   hostile_x_peer monitor X Y WIDTH HEIGHT
 *                                      adds a RandR monitor of that place and size, of no output
 *
 * It says "ready" on standard output once the server has done what was asked.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

static Display* display;

static void ready(void) {
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);
}

/* --- XSETTINGS --- */

struct blob {
    unsigned char* bytes;
    size_t length;
};

static void put(struct blob* blob, const void* bytes, size_t length) {
    memcpy(blob->bytes + blob->length, bytes, length);
    blob->length += length;
}

static void put_card32(struct blob* blob, uint32_t value) {
    put(blob, &value, 4); /* this machine's order, which the first byte says */
}

static void put_integer(struct blob* blob, const char* name, int32_t value, uint32_t serial) {
    const uint16_t length = (uint16_t)strlen(name);
    const unsigned char head[2] = {0, 0}; /* an integer setting */
    put(blob, head, 2);
    put(blob, &length, 2);
    put(blob, name, length);
    const unsigned char zeros[4] = {0, 0, 0, 0};
    put(blob, zeros, (4 - length % 4) % 4);
    put_card32(blob, serial);
    put_card32(blob, (uint32_t)value);
}

/* Xft/DPI, then integer settings of 8-byte names (20 bytes each) to about `size` bytes. */
static struct blob settings_of(size_t size, int dpi, uint32_t serial) {
    const size_t fillers = size > 64 ? (size - 64) / 20 : 0;
    struct blob blob = {malloc(64 + fillers * 20), 0};
    const uint16_t one = 1;
    const unsigned char order = *(const unsigned char*)&one == 1 ? 0 : 1; /* LSB, MSB first */
    const unsigned char head[4] = {order, 0, 0, 0};
    put(&blob, head, 4);
    put_card32(&blob, serial);
    put_card32(&blob, (uint32_t)(1 + fillers));
    put_integer(&blob, "Xft/DPI", dpi * 1024, serial);
    char name[16];
    for (size_t i = 0; i < fillers; ++i) {
        snprintf(name, sizeof name, "F/%06zu", i % 1000000);
        put_integer(&blob, name, (int32_t)i, serial);
    }
    return blob;
}

static int serve_settings(const char* owner_name) {
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    Window owner = 0;
    if (strcmp(owner_name, "new") == 0) {
        owner = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
    } else {
        owner = (Window)strtoul(owner_name, NULL, 0);
    }
    char name[32];
    snprintf(name, sizeof name, "_XSETTINGS_S%d", screen);
    const Atom selection = XInternAtom(display, name, False);
    const Atom property = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    XSetSelectionOwner(display, selection, owner, CurrentTime);
    XEvent manager = {0};
    manager.xclient.type = ClientMessage;
    manager.xclient.window = root;
    manager.xclient.message_type = XInternAtom(display, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[0] = CurrentTime;
    manager.xclient.data.l[1] = (long)selection;
    manager.xclient.data.l[2] = (long)owner;
    XSendEvent(display, root, False, StructureNotifyMask, &manager);
    ready();

    char line[128];
    uint32_t serial = 0;
    while (fgets(line, sizeof line, stdin) != NULL) {
        unsigned long bytes = 0;
        int dpi = 0;
        int count = 0;
        if (sscanf(line, "write %lu %d %d", &bytes, &dpi, &count) != 3) {
            fprintf(stderr, "hostile_x_peer: what is %s", line);
            return 2;
        }
        /* Made once, so that the rewrites go out as fast as the connection takes them. */
        struct blob blob = settings_of(bytes, dpi, ++serial);
        for (int i = 0; i < count; ++i) {
            XChangeProperty(display, owner, property, property, 8, PropModeReplace, blob.bytes,
                            (int)blob.length);
        }
        free(blob.bytes);
        XSync(display, False);
        printf("ok\n");
        fflush(stdout);
    }
    return 0;
}

int main(int argc, char** argv) {
    display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "hostile_x_peer: no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    if (argc == 3 && strcmp(argv[1], "settings") == 0) {
        return serve_settings(argv[2]);
    }
    if (argc == 5 && strcmp(argv[1], "root-string") == 0) {
        const Atom property = XInternAtom(display, argv[2], False);
        const int count = atoi(argv[4]);
        for (int i = 0; i < count; ++i) {
            XChangeProperty(display, root, property, XA_STRING, 8, PropModeReplace,
                            (const unsigned char*)argv[3], (int)strlen(argv[3]));
        }
        ready();
        return 0;
    }
    if (argc == 6 && strcmp(argv[1], "monitor") == 0) {
        XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
        monitor->name = XInternAtom(display, "HOSTILE", False);
        monitor->x = atoi(argv[2]);
        monitor->y = atoi(argv[3]);
        monitor->width = atoi(argv[4]);
        monitor->height = atoi(argv[5]);
        monitor->mwidth = monitor->width / 4;
        monitor->mheight = monitor->height / 4;
        monitor->primary = True;
        XRRSetMonitor(display, root, monitor);
        XRRFreeMonitors(monitor);
        ready();
        return 0;
    }
    fprintf(stderr, "usage: hostile_x_peer settings OWNER | root-string NAME VALUE COUNT | "
                    "monitor X Y WIDTH HEIGHT\n");
    return 2;
}
