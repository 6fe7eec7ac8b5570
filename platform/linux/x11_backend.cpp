#include "platform/linux/x11_backend.h"

#include "platform/image.h"
#include "platform/linux/linux_system.h"
#include "platform/linux/message_box_form.h"
#include "platform/renderer.h"
#include "platform/runtime.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include <poll.h>
#include <unistd.h>

// The X headers come last: they define macros (None, Bool, Status) that would break the
// platform's own names.
#include "platform/linux/xft_canvas.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace platform::linux_backend {

namespace {

constexpr std::int32_t ObjectNotSet = 91;
constexpr int MapWaitMilliseconds = 2000;
constexpr long WindowEvents = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                              ButtonReleaseMask | Button1MotionMask | StructureNotifyMask |
                              FocusChangeMask;

// Motif hints: what the frame offers (a fixed-size window: no resizing, no maximising).
constexpr unsigned long MwmHintsFunctions = 1L << 0;
constexpr unsigned long MwmHintsDecorations = 1L << 1;
constexpr unsigned long MwmFunctionMove = 1L << 2;
constexpr unsigned long MwmFunctionMinimize = 1L << 3;
constexpr unsigned long MwmFunctionClose = 1L << 5;
constexpr unsigned long MwmDecorBorder = 1L << 1;
constexpr unsigned long MwmDecorTitle = 1L << 3;
constexpr unsigned long MwmDecorMenu = 1L << 4;
constexpr unsigned long MwmDecorMinimize = 1L << 5;

int onXError(Display* display, XErrorEvent* error) {
    // Requests on a window that has just gone, or focus asked for a window not yet viewable,
    // are expected; nothing of the program depends on them.
    if (std::getenv("PRAVELON_X_DEBUG") != nullptr) {
        char description[256] = {};
        XGetErrorText(display, error->error_code, description, sizeof description);
        std::fprintf(stderr, "pravelon: X error %s (request %d)\n", description,
                     static_cast<int>(error->request_code));
    }
    return 0;
}

int onXIOError(Display*) {
    std::fputs("pravelon: connessione al display X perduta\n", stderr);
    std::_Exit(static_cast<int>(ExitStatus::EndedByError));
}

std::string latin1(TextView text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (const char16_t unit : text) {
        bytes += unit < 0x100 ? static_cast<char>(unit) : '?';
    }
    return bytes;
}

// The pictures the renderer asks for, each decoded once.
class ImageStore {
  public:
    const Image* get(ImageId id, int width, int height) {
        if (id == ImageId{}) {
            return nullptr;
        }
        if (id != ImageId::Logo && width == 0) {
            width = height = id == ImageId::WindowIcon ? 48 : 32;
        }
        const auto key = std::make_tuple(static_cast<int>(id), width, height);
        auto it = cache_.find(key);
        if (it == cache_.end()) {
            std::optional<Image> decoded;
            try {
                decoded = id == ImageId::Logo ? decodeBitmap(embeddedFile(id))
                                              : decodeIcon(embeddedFile(id), width, height);
            } catch (const std::exception&) {
                decoded.reset(); // drawn without the picture
            }
            it = cache_.emplace(key, std::move(decoded)).first;
        }
        return it->second ? &*it->second : nullptr;
    }

  private:
    std::map<std::tuple<int, int, int>, std::optional<Image>> cache_;
};

enum class Input { Nothing, Click, Close };

} // namespace

// One window of the program, drawn by the renderer into its pixmap.
struct FormWindow {
    Display* display = nullptr;
    Window id = 0;
    Pixmap buffer = 0;
    GC gc = nullptr;
    const FormDescription* form = nullptr;
    std::unique_ptr<FormRenderer> renderer;
    std::unique_ptr<XftCanvas> canvas;
    RenderState state;
    int button = -1;
    int width = 0;
    int height = 0;
    bool mapped = false;
    bool everMapped = false;
    bool mouseHeld = false;
    bool keyHeld = false;

    FormWindow() = default;
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;
    ~FormWindow() {
        canvas.reset();
        if (gc != nullptr) {
            XFreeGC(display, gc);
        }
        if (buffer != 0) {
            XFreePixmap(display, buffer);
        }
        if (id != 0) {
            XDestroyWindow(display, id);
        }
    }

    void present(int x, int y, int w, int h) const {
        XCopyArea(display, buffer, id, gc, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                  x, y);
    }
    void redraw() {
        renderer->paint(*canvas, state);
        present(0, 0, width, height);
    }
    void releaseHolds() {
        mouseHeld = false;
        keyHeld = false;
        state.buttonPressed = false;
    }

    // The button's part of the input: a mouse click (press and release on it), Space (on its
    // release) and Enter; Escape too in a message box; Alt+F4 closes the window.
    Input handleInput(const XEvent& event, bool escapeClicks) {
        switch (event.type) {
        case ButtonPress:
            if (event.xbutton.button == Button1 &&
                renderer->buttonAt(event.xbutton.x, event.xbutton.y) == button && button >= 0) {
                mouseHeld = true;
                state.buttonPressed = true;
                redraw();
            }
            return Input::Nothing;
        case MotionNotify:
            if (mouseHeld) {
                const bool inside =
                    renderer->buttonAt(event.xmotion.x, event.xmotion.y) == button || keyHeld;
                if (inside != state.buttonPressed) {
                    state.buttonPressed = inside;
                    redraw();
                }
            }
            return Input::Nothing;
        case ButtonRelease:
            if (event.xbutton.button == Button1 && mouseHeld) {
                mouseHeld = false;
                state.buttonPressed = keyHeld;
                redraw();
                if (renderer->buttonAt(event.xbutton.x, event.xbutton.y) == button) {
                    return Input::Click;
                }
            }
            return Input::Nothing;
        case KeyPress: {
            XKeyEvent key = event.xkey;
            const KeySym symbol = XLookupKeysym(&key, 0);
            if (symbol == XK_F4 && (key.state & Mod1Mask) != 0) {
                return Input::Close;
            }
            if (button < 0) {
                return Input::Nothing;
            }
            if (symbol == XK_space) {
                keyHeld = true;
                if (!state.buttonPressed) {
                    state.buttonPressed = true;
                    redraw();
                }
                return Input::Nothing;
            }
            if (symbol == XK_Return || symbol == XK_KP_Enter ||
                (escapeClicks && symbol == XK_Escape)) {
                return Input::Click;
            }
            return Input::Nothing;
        }
        case KeyRelease: {
            XKeyEvent key = event.xkey;
            if (XLookupKeysym(&key, 0) == XK_space && keyHeld) {
                keyHeld = false;
                state.buttonPressed = mouseHeld;
                redraw();
                return Input::Click;
            }
            return Input::Nothing;
        }
        default:
            return Input::Nothing;
        }
    }
};

struct X11Backend::Impl {
    Display* display = nullptr;
    int screen = 0;
    Window root = 0;
    int dpi = 96;
    Cursor busyCursor = 0;
    std::int16_t pointer = 0;
    std::unique_ptr<XftFontCache> fonts;
    ImageStore images;

    std::unique_ptr<FormWindow> main;
    bool mainLoaded = false;
    FormWindow* box = nullptr;
    bool boxDone = false;
    // Whether the keyboard focus is in one of the program's windows.
    bool programActive = false;

    Atom wmProtocols = 0;
    Atom wmDeleteWindow = 0;
    Atom utf8String = 0;
    Atom netWmName = 0;
    Atom netWmIconName = 0;
    Atom netWmIcon = 0;
    Atom netWmPid = 0;
    Atom netWmWindowType = 0;
    Atom netWmWindowTypeNormal = 0;
    Atom netWmWindowTypeDialog = 0;
    Atom netWmState = 0;
    Atom netWmStateModal = 0;
    Atom netActiveWindow = 0;
    Atom netSupportingWmCheck = 0;
    Atom motifWmHints = 0;

    ~Impl() { closeDisplay(); }

    void closeDisplay() {
        if (display == nullptr) {
            return;
        }
        main.reset();
        fonts.reset();
        if (busyCursor != 0) {
            XFreeCursor(display, busyCursor);
        }
        XCloseDisplay(display);
        display = nullptr;
    }

    void internAtoms() {
        auto intern = [this](const char* name) { return XInternAtom(display, name, False); };
        wmProtocols = intern("WM_PROTOCOLS");
        wmDeleteWindow = intern("WM_DELETE_WINDOW");
        utf8String = intern("UTF8_STRING");
        netWmName = intern("_NET_WM_NAME");
        netWmIconName = intern("_NET_WM_ICON_NAME");
        netWmIcon = intern("_NET_WM_ICON");
        netWmPid = intern("_NET_WM_PID");
        netWmWindowType = intern("_NET_WM_WINDOW_TYPE");
        netWmWindowTypeNormal = intern("_NET_WM_WINDOW_TYPE_NORMAL");
        netWmWindowTypeDialog = intern("_NET_WM_WINDOW_TYPE_DIALOG");
        netWmState = intern("_NET_WM_STATE");
        netWmStateModal = intern("_NET_WM_STATE_MODAL");
        netActiveWindow = intern("_NET_ACTIVE_WINDOW");
        netSupportingWmCheck = intern("_NET_SUPPORTING_WM_CHECK");
        motifWmHints = intern("_MOTIF_WM_HINTS");
    }

    int readDpi() const {
        std::optional<std::string_view> override;
        if (const char* value = std::getenv("PRAVELON_DPI"); value != nullptr && *value != 0) {
            override = value;
        }
        std::optional<std::string> xftDpi;
        if (const char* resources = XResourceManagerString(display); resources != nullptr) {
            XrmInitialize();
            if (XrmDatabase database = XrmGetStringDatabase(resources); database != nullptr) {
                char* type = nullptr;
                XrmValue value{};
                if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) == True &&
                    value.addr != nullptr) {
                    xftDpi = std::string(value.addr);
                }
                XrmDestroyDatabase(database);
            }
        }
        return linux_system::chooseDpi(
            override, xftDpi ? std::optional<std::string_view>(*xftDpi) : std::nullopt,
            DisplayWidth(display, screen), DisplayWidthMM(display, screen));
    }

    // Whether an EWMH window manager runs (it then gives the focus and draws the frame).
    bool windowManagerRunning() const {
        auto supportingWindow = [this](Window window) -> Window {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            Window found = 0;
            if (XGetWindowProperty(display, window, netSupportingWmCheck, 0, 1, False, XA_WINDOW,
                                   &type, &format, &count, &after, &data) == Success &&
                data != nullptr) {
                if (type == XA_WINDOW && format == 32 && count == 1) {
                    found = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
                }
                XFree(data);
            }
            return found;
        };
        const Window check = supportingWindow(root);
        return check != 0 && supportingWindow(check) == check;
    }

    bool focusIsOurs() const {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return focus != 0 && ((main && focus == main->id) || (box != nullptr && focus == box->id));
    }

    bool waitForEvent(int milliseconds) const {
        if (XPending(display) > 0) {
            return true;
        }
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        return ::poll(&descriptor, 1, milliseconds) > 0 && XPending(display) > 0;
    }

    void setText(Window window, Atom latin1Property, Atom utf8Property, TextView text) const {
        const std::string bytes = latin1(text);
        const std::string utf8 = toUtf8(text);
        XChangeProperty(display, window, latin1Property, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
        XChangeProperty(display, window, utf8Property, utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()),
                        static_cast<int>(utf8.size()));
    }

    void setIcon(Window window, ImageId icon) {
        std::vector<unsigned long> data;
        for (const int size : {48, 32}) {
            const Image* image = images.get(icon, size, size);
            if (image == nullptr) {
                continue;
            }
            data.push_back(static_cast<unsigned long>(image->width));
            data.push_back(static_cast<unsigned long>(image->height));
            for (const std::uint32_t pixel : image->pixels) {
                data.push_back(pixel);
            }
        }
        if (!data.empty()) {
            XChangeProperty(display, window, netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data()),
                            static_cast<int>(data.size()));
        }
    }

    void applyPointer() const {
        if (display == nullptr || !main) {
            return;
        }
        if (pointer == BusyPointer) {
            XDefineCursor(display, main->id, busyCursor);
        } else {
            XUndefineCursor(display, main->id);
        }
        XFlush(display);
    }

    std::unique_ptr<FormWindow> createWindow(const FormDescription& form, TextView title,
                                             Window owner, bool dialog, int x, int y) {
        auto window = std::make_unique<FormWindow>();
        window->display = display;
        window->form = &form;
        window->renderer =
            std::make_unique<FormRenderer>(form, dpi, [this](ImageId id, int width, int height) {
                return images.get(id, width, height);
            });
        window->width = std::max(1, window->renderer->clientWidth());
        window->height = std::max(1, window->renderer->clientHeight());
        window->button = window->renderer->find(form.clickControl);

        const int depth = DefaultDepth(display, screen);
        XSetWindowAttributes attributes{};
        const Rgb background = form.background;
        XColor colour{};
        colour.red = static_cast<unsigned short>(background.red * 257);
        colour.green = static_cast<unsigned short>(background.green * 257);
        colour.blue = static_cast<unsigned short>(background.blue * 257);
        XAllocColor(display, DefaultColormap(display, screen), &colour);
        attributes.background_pixel = colour.pixel;
        attributes.border_pixel = BlackPixel(display, screen);
        attributes.bit_gravity = NorthWestGravity;
        attributes.event_mask = WindowEvents;
        window->id =
            XCreateWindow(display, root, x, y, static_cast<unsigned>(window->width),
                          static_cast<unsigned>(window->height), 0, depth, InputOutput,
                          DefaultVisual(display, screen),
                          CWBackPixel | CWBorderPixel | CWBitGravity | CWEventMask, &attributes);
        window->buffer =
            XCreatePixmap(display, window->id, static_cast<unsigned>(window->width),
                          static_cast<unsigned>(window->height), static_cast<unsigned>(depth));
        XGCValues values{};
        values.graphics_exposures = False;
        window->gc = XCreateGC(display, window->id, GCGraphicsExposures, &values);
        window->canvas = std::make_unique<XftCanvas>(display, screen, window->buffer, *fonts);

        setText(window->id, XA_WM_NAME, netWmName, title);
        setText(window->id, XA_WM_ICON_NAME, netWmIconName, title);

        XClassHint classHint{const_cast<char*>("pravelon"), const_cast<char*>("Pravelon")};
        XSetClassHint(display, window->id, &classHint);

        XSizeHints* size = XAllocSizeHints();
        size->flags = USPosition | PPosition | PSize | PMinSize | PMaxSize | PWinGravity;
        size->x = x;
        size->y = y;
        size->width = size->min_width = size->max_width = window->width;
        size->height = size->min_height = size->max_height = window->height;
        size->win_gravity = CenterGravity;
        XSetWMNormalHints(display, window->id, size);
        XFree(size);

        XWMHints* hints = XAllocWMHints();
        hints->flags = InputHint | StateHint;
        hints->input = True;
        hints->initial_state = NormalState;
        XSetWMHints(display, window->id, hints);
        XFree(hints);

        Atom protocols[] = {wmDeleteWindow};
        XSetWMProtocols(display, window->id, protocols, 1);

        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) == 0) {
            XTextProperty machine{};
            char* hostList[] = {host};
            if (XStringListToTextProperty(hostList, 1, &machine) != 0) {
                XSetWMClientMachine(display, window->id, &machine);
                XFree(machine.value);
            }
        }
        const unsigned long pid = static_cast<unsigned long>(::getpid());
        XChangeProperty(display, window->id, netWmPid, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);

        const Atom type = dialog ? netWmWindowTypeDialog : netWmWindowTypeNormal;
        XChangeProperty(display, window->id, netWmWindowType, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&type), 1);
        const unsigned long motif[5] = {
            MwmHintsFunctions | MwmHintsDecorations,
            dialog ? MwmFunctionMove | MwmFunctionClose
                   : MwmFunctionMove | MwmFunctionMinimize | MwmFunctionClose,
            dialog ? MwmDecorBorder | MwmDecorTitle | MwmDecorMenu
                   : MwmDecorBorder | MwmDecorTitle | MwmDecorMenu | MwmDecorMinimize,
            0, 0};
        XChangeProperty(display, window->id, motifWmHints, motifWmHints, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(motif), 5);
        if (owner != 0) {
            XSetTransientForHint(display, window->id, owner);
            if (dialog) {
                XChangeProperty(display, window->id, netWmState, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&netWmStateModal), 1);
            }
        }
        if (form.icon != ImageId{}) {
            setIcon(window->id, form.icon);
        }
        window->renderer->paint(*window->canvas, window->state);
        return window;
    }

    void requestActivation(Window window) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = netActiveWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // asked for by the application
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
    }

    static bool countsForFocus(const XFocusChangeEvent& focus) {
        // Keyboard grabs (a window manager's key binding) and pointer-root focus are not the
        // window becoming active or inactive.
        return focus.mode != NotifyGrab && focus.mode != NotifyUngrab &&
               focus.detail != NotifyPointer && focus.detail != NotifyPointerRoot &&
               focus.detail != NotifyDetailNone && focus.detail != NotifyInferior;
    }

    void activateMain() {
        programActive = true;
        if (main && main->form->onActivate != nullptr) {
            runEntryPoint(main->form->onActivate);
        }
    }

    void closeMain() {
        main.reset();
        XFlush(display);
    }

    void handleMain(const XEvent& event) {
        FormWindow& window = *main;
        const bool modal = box != nullptr;
        switch (event.type) {
        case Expose:
            window.present(event.xexpose.x, event.xexpose.y, event.xexpose.width,
                           event.xexpose.height);
            return;
        case MapNotify: {
            const bool first = !window.everMapped;
            window.mapped = true;
            window.everMapped = true;
            if (!windowManagerRunning()) {
                // No one else gives the focus: the window takes it, and is active.
                XSetInputFocus(display, window.id, RevertToParent, CurrentTime);
                if (!programActive && !modal) {
                    activateMain();
                }
            } else if (first) {
                requestActivation(window.id);
            }
            return;
        }
        case UnmapNotify:
            window.mapped = false;
            return;
        case DestroyNotify:
            if (event.xdestroywindow.window == window.id) {
                window.id = 0;
                closeMain();
            }
            return;
        case FocusIn:
            if (!countsForFocus(event.xfocus)) {
                return;
            }
            window.state.buttonFocused = true;
            window.redraw();
            if (!programActive && !modal) {
                activateMain();
            } else {
                programActive = true;
            }
            return;
        case FocusOut:
            if (!countsForFocus(event.xfocus)) {
                return;
            }
            window.releaseHolds();
            window.state.buttonFocused = false;
            window.redraw();
            programActive = focusIsOurs();
            return;
        case ClientMessage:
            if (!modal && event.xclient.message_type == wmProtocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == wmDeleteWindow) {
                closeMain();
            }
            return;
        default:
            break;
        }
        if (modal) {
            return; // the message box holds the input until it is closed
        }
        switch (window.handleInput(event, false)) {
        case Input::Click:
            if (window.form->onClick != nullptr) {
                runEntryPoint(window.form->onClick);
            }
            break;
        case Input::Close:
            closeMain();
            break;
        case Input::Nothing:
            break;
        }
    }

    void handleBox(const XEvent& event) {
        FormWindow& window = *box;
        switch (event.type) {
        case Expose:
            window.present(event.xexpose.x, event.xexpose.y, event.xexpose.width,
                           event.xexpose.height);
            return;
        case MapNotify:
            window.mapped = true;
            XSetInputFocus(display, window.id, RevertToParent, CurrentTime);
            return;
        case DestroyNotify:
            if (event.xdestroywindow.window == window.id) {
                window.id = 0;
                boxDone = true;
            }
            return;
        case FocusIn:
            if (countsForFocus(event.xfocus)) {
                programActive = true;
                window.state.buttonFocused = true;
                window.redraw();
            }
            return;
        case FocusOut:
            if (countsForFocus(event.xfocus)) {
                window.releaseHolds();
                window.state.buttonFocused = false;
                window.redraw();
                programActive = focusIsOurs();
            }
            return;
        case ClientMessage:
            if (event.xclient.message_type == wmProtocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == wmDeleteWindow) {
                boxDone = true;
            }
            return;
        default:
            break;
        }
        if (window.handleInput(event, true) != Input::Nothing) {
            boxDone = true; // OK and closing are the same answer
        }
    }

    void dispatch(const XEvent& event) {
        const Window target = event.xany.window;
        if (box != nullptr && target == box->id) {
            handleBox(event);
        } else if (main && target == main->id) {
            handleMain(event);
        }
    }

    void runMessageBox(const Text& text, const Text& title) {
        const int depth = DefaultDepth(display, screen);
        Pixmap scratch = XCreatePixmap(display, root, 1, 1, static_cast<unsigned>(depth));
        std::unique_ptr<MessageBoxForm> layout;
        {
            XftCanvas measure(display, screen, scratch, *fonts);
            const int screenWidth = DisplayWidth(display, screen);
            layout =
                std::make_unique<MessageBoxForm>(measure, text, title, dpi, screenWidth * 9 / 10);
        }
        // Destroyed before the layout it draws.
        std::unique_ptr<FormWindow> window =
            createWindow(layout->form(), title, main ? main->id : 0, true, 0, 0);
        XFreePixmap(display, scratch);

        // Centred over the main window where it shows, else on the screen.
        int x = (DisplayWidth(display, screen) - window->width) / 2;
        int y = (DisplayHeight(display, screen) - window->height) / 2;
        if (main && main->mapped) {
            int mainX = 0;
            int mainY = 0;
            Window child = 0;
            XTranslateCoordinates(display, main->id, root, 0, 0, &mainX, &mainY, &child);
            x = mainX + (main->width - window->width) / 2;
            y = mainY + (main->height - window->height) / 2;
        }
        XMoveWindow(display, window->id, x, y);
        XSizeHints* size = XAllocSizeHints();
        size->flags = USPosition | PPosition | PMinSize | PMaxSize;
        size->x = x;
        size->y = y;
        size->min_width = size->max_width = window->width;
        size->min_height = size->max_height = window->height;
        XSetWMNormalHints(display, window->id, size);
        XFree(size);

        FormWindow* outer = box;
        const bool outerDone = boxDone;
        box = window.get();
        boxDone = false;
        if (main) {
            main->releaseHolds();
        }
        XMapRaised(display, window->id);
        while (!boxDone) {
            XEvent event{};
            XNextEvent(display, &event);
            dispatch(event);
        }
        box = outer;
        boxDone = outerDone;
        window.reset();
        if (main && main->mapped && !windowManagerRunning()) {
            XSetInputFocus(display, main->id, RevertToParent, CurrentTime);
        }
        XSync(display, False);
    }
};

X11Backend::X11Backend() : impl_(std::make_unique<Impl>()) {}

X11Backend::~X11Backend() = default;

bool X11Backend::connect() {
    if (impl_->display != nullptr) {
        return true;
    }
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    Impl& x = *impl_;
    x.display = display;
    x.screen = DefaultScreen(display);
    x.root = RootWindow(display, x.screen);
    x.internAtoms();
    x.dpi = x.readDpi();
    x.busyCursor = XCreateFontCursor(display, XC_watch);
    x.fonts = std::make_unique<XftFontCache>(display, x.screen);
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    return true;
}

bool X11Backend::connected() const {
    return impl_->display != nullptr;
}

std::string X11Backend::noDisplayMessage() const {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == 0) {
        return "pravelon: impossibile aprire il display X (DISPLAY non impostato)";
    }
    return std::string("pravelon: impossibile aprire il display X \"") + name + "\"";
}

void X11Backend::beep() {
    if (impl_->display != nullptr) {
        XBell(impl_->display, 0);
        XFlush(impl_->display);
    }
}

void X11Backend::messageBox(const Text& text, std::int32_t style, const Text& title) {
    (void)style; // one OK button and the exclamation sign for every box of the program
    if (impl_->display == nullptr) {
        Text flat;
        for (const char16_t unit : text) {
            flat += unit == u'\r' ? u'\n' : unit;
        }
        const std::string line = toUtf8(title) + ": " + toUtf8(flat) + "\n";
        std::fputs(line.c_str(), stderr);
        return;
    }
    impl_->runMessageBox(text, title);
}

void X11Backend::setPointer(std::int16_t code) {
    impl_->pointer = code;
    impl_->applyPointer();
}

Text X11Backend::executableFolder() {
    return linux_system::executableFolder();
}

Date X11Backend::today() {
    return linux_system::today();
}

const ShortDateForm& X11Backend::dateForm() {
    if (!dateForm_) {
        dateForm_ = linux_system::localeDateForm();
    }
    return *dateForm_;
}

Text X11Backend::dateToText(Date date) {
    return formatGeneralDate(date, dateForm());
}

Date X11Backend::dateFromText(const Text& text) {
    return parseDateValue(text, dateForm());
}

std::uint32_t X11Backend::windowsDirectoryA(char* buffer, std::uint32_t size) {
    // There is no Windows directory on Linux.
    (void)buffer;
    (void)size;
    return 0;
}

void X11Backend::loadForm(const FormDescription& form) {
    Impl& x = *impl_;
    if (x.display == nullptr) {
        std::fprintf(stderr, "%s\n", noDisplayMessage().c_str());
        terminate(ExitStatus::EndedByError);
    }
    // Centred on the screen; the frame's gravity keeps the client's centre there.
    const FormRenderer measure(form, x.dpi);
    const int left = (DisplayWidth(x.display, x.screen) - measure.clientWidth()) / 2;
    const int top = (DisplayHeight(x.display, x.screen) - measure.clientHeight()) / 2;
    x.main = x.createWindow(form, form.caption, 0, false, std::max(0, left), std::max(0, top));
    x.mainLoaded = true;
    x.applyPointer();
}

bool X11Backend::formLoaded() const {
    return impl_->mainLoaded;
}

void X11Backend::showForm() {
    Impl& x = *impl_;
    if (!x.main) {
        return;
    }
    if (x.main->mapped) {
        XRaiseWindow(x.display, x.main->id);
        x.requestActivation(x.main->id);
        XFlush(x.display);
        return;
    }
    XMapRaised(x.display, x.main->id);
    XFlush(x.display);
    // Until the window shows, so that the repaint that follows is seen.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(MapWaitMilliseconds);
    while (x.main && !x.main->mapped) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || !x.waitForEvent(static_cast<int>(left))) {
            break;
        }
        XEvent event{};
        XNextEvent(x.display, &event);
        x.dispatch(event);
    }
}

void X11Backend::repaintForm() {
    Impl& x = *impl_;
    if (x.main) {
        x.main->redraw();
        XSync(x.display, False);
    }
}

void X11Backend::setCaption(TextView control, const Text& caption) {
    Impl& x = *impl_;
    if (!x.main) {
        raiseError(ObjectNotSet);
    }
    const int position = x.main->renderer->find(control);
    if (position < 0) {
        raiseError(ObjectNotSet);
    }
    x.main->state.captions[position] = caption;
    x.main->redraw();
    XFlush(x.display);
}

bool X11Backend::anyWindowOpen() const {
    return impl_->main != nullptr;
}

void X11Backend::runEventLoop() {
    Impl& x = *impl_;
    while (x.main) {
        XEvent event{};
        XNextEvent(x.display, &event);
        x.dispatch(event);
    }
}

void X11Backend::terminate(ExitStatus status) {
    const bool usedFonts = impl_->display != nullptr;
    impl_->closeDisplay();
    if (usedFonts) {
        FcFini(); // fontconfig's caches, now that Xft has let go of every font
    }
    std::fflush(nullptr);
    std::exit(static_cast<int>(status));
}

void X11Backend::reportUnhandledError(const ErrorInfo& error) {
    messageBox(u"Errore di run-time '" + decimal(error.number) + u"':" + CarriageReturn +
                   error.description,
               16, u"Pravelon");
}

} // namespace platform::linux_backend
