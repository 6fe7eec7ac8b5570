#include "platform/linux/x11_backend.h"

#include "platform/drawing/renderer.h"
#include "platform/linux/linux_system.h"
#include "platform/linux/x11_backend_impl.h"
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <X11/XKBlib.h>

namespace platform::linux_backend {

namespace {

constexpr int MapWaitMilliseconds = 2000;

// The box where none can be drawn: its title and text on standard error, each carriage return a
// line feed.
void writeBoxToStandardError(const Text& text, const Text& title) {
    Text flat;
    for (const char16_t unit : text) {
        flat += unit == u'\r' ? u'\n' : unit;
    }
    const std::string line = toUtf8(title) + ": " + toUtf8(flat) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace

void X11Backend::Impl::closeDisplay() {
    if (x.display == nullptr) {
        return;
    }
    main.reset();
    fonts.reset();
    pointer.close();
    x.close();
}

void X11Backend::Impl::startAccessibility() {
    if (atspi) {
        return;
    }
    atspi = std::make_unique<AtspiBridge>(x.display, x.root);
    if (main) {
        tellWindow(*main);
    }
    if (box != nullptr) {
        tellWindow(*box);
    }
    atspi->start();
}

void X11Backend::Impl::tellWindow(const FormWindow& window) {
    if (!atspi) {
        return;
    }
    const bool isBox = &window == box;
    atspi->addWindow(window.id, *window.form, [this, isBox] {
        if (isBox) {
            boxDone = true;
        } else if (box == nullptr && main && main->form->onClick != nullptr) {
            runEntryPoint(main->form->onClick);
        }
    });
    atspi->update(window.id, *window.renderer, window.state);
    if (active == window.id) {
        atspi->focused(window.id);
    }
}

bool X11Backend::Impl::nextEvent(XEvent& event) {
    if (atspi && XPending(x.display) == 0) {
        pollfd descriptors[3];
        descriptors[0] = pollfd{ConnectionNumber(x.display), POLLIN, 0};
        const int count = 1 + atspi->descriptors(descriptors + 1, 2);
        ::poll(descriptors, static_cast<nfds_t>(count), atspi->timeoutMilliseconds());
        atspi->dispatch();
        if (XPending(x.display) == 0) {
            return false;
        }
    }
    XNextEvent(x.display, &event);
    return true;
}

void X11Backend::Impl::applyPointer(bool waiting) {
    if (x.display == nullptr || !main) {
        return;
    }
    if (waiting) {
        pointer.showWhileWaitingOn(main->id);
    } else {
        pointer.showOn(main->id);
    }
}

Window X11Backend::Impl::focusedWindow() const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x.display, &focus, &revert);
    return focus;
}

void X11Backend::Impl::dispatch(const XEvent& event) {
    const Window target = event.xany.window;
    if (atspi && event.type == PropertyNotify && target == x.root) {
        atspi->rootPropertyChanged(event.xproperty);
        return;
    }
    if (box != nullptr && target == box->id) {
        handleBox(event);
    } else if (main && target == main->id) {
        handleMain(event);
    }
}

X11Backend::X11Backend() : impl_(std::make_unique<Impl>()) {}

X11Backend::~X11Backend() = default;

bool X11Backend::connect() {
    Impl& impl = *impl_;
    if (impl.x.display != nullptr) {
        return true;
    }
    installXErrorHandlers();
    if (!impl.x.open()) {
        return false;
    }
    impl.pointer.open(impl.x.display);
    impl.fonts = std::make_unique<XftFontCache>(impl.x.display, impl.x.screen);
    XkbSetDetectableAutoRepeat(impl.x.display, True, nullptr);
    return true;
}

std::string X11Backend::noDisplayMessage() const {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == 0) {
        return "pravelon: impossibile aprire il display X (DISPLAY non impostato)";
    }
    return std::string("pravelon: impossibile aprire il display X \"") + name + "\"";
}

void X11Backend::beep() {
    if (Display* display = impl_->x.display; display != nullptr) {
        XBell(display, 0);
        XFlush(display);
    }
}

void X11Backend::messageBox(const Text& text, std::int32_t style, const Text& title) {
    // One OK button for every box of the program; the style chooses the sign.
    if (impl_->x.display == nullptr) {
        writeBoxToStandardError(text, title);
        return;
    }
    impl_->applyPointer(true);
    try {
        impl_->runMessageBox(text, style, title);
    } catch (const RuntimeError&) {
        // No box can be made (no font to write it in, or the server refused its window): the
        // user is told all the same.
        writeBoxToStandardError(text, title);
    }
}

void X11Backend::setPointer(std::int16_t code) {
    impl_->pointer.set(code);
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
    Impl& impl = *impl_;
    // A broken picture fails the load before any window exists.
    impl.images.preload(form);
    // Centred on the screen; the frame's gravity keeps the client's centre there.
    const FormRenderer measure(form, impl.x.dpi);
    const int left = (impl.x.screenWidth() - measure.clientWidth()) / 2;
    const int top = (impl.x.screenHeight() - measure.clientHeight()) / 2;
    impl.main = createFormWindow(
        impl.x, *impl.fonts, impl.images, form,
        FormWindowPlacement{form.caption, 0, false, std::max(0, left), std::max(0, top)});
    impl.mainLoaded = true;
    impl.applyPointer();
}

bool X11Backend::formLoaded() const {
    return impl_->mainLoaded;
}

void X11Backend::showForm() {
    Impl& impl = *impl_;
    if (!impl.main) {
        return;
    }
    Display* display = impl.x.display;
    if (impl.main->mapped) {
        XRaiseWindow(display, impl.main->id);
        impl.requestActivation(impl.main->id);
        XFlush(display);
        return;
    }
    XMapRaised(display, impl.main->id);
    XFlush(display);
    // Until the window shows, so that the repaint that follows is seen.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(MapWaitMilliseconds);
    while (impl.main && !impl.main->mapped) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || !impl.x.waitForEvent(static_cast<int>(left))) {
            break;
        }
        XEvent event{};
        XNextEvent(display, &event);
        impl.dispatch(event);
    }
}

void X11Backend::repaintForm() {
    Impl& impl = *impl_;
    if (impl.main) {
        impl.main->redraw();
        XFlush(impl.x.display);
    }
}

void X11Backend::setCaption(TextView control, const Text& caption) {
    Impl& impl = *impl_;
    if (!impl.main) {
        raiseError(error_number::ObjectNotSet);
    }
    const int position = impl.main->renderer->find(control);
    if (position < 0) {
        raiseError(error_number::ObjectNotSet);
    }
    impl.main->state.captions[position] = caption;
    impl.main->redraw();
    if (impl.atspi) {
        impl.atspi->update(impl.main->id, *impl.main->renderer, impl.main->state);
    }
    XFlush(impl.x.display);
}

bool X11Backend::anyWindowOpen() const {
    return impl_->main != nullptr;
}

void X11Backend::runEventLoop() {
    Impl& impl = *impl_;
    impl.applyPointer(true);
    while (impl.main) {
        XEvent event{};
        if (impl.nextEvent(event)) {
            impl.dispatch(event);
        }
    }
}

void X11Backend::terminate(ExitStatus status) {
    const bool usedFonts = impl_->x.display != nullptr;
    impl_->closeDisplay();
    if (usedFonts) {
        FcFini(); // fontconfig's caches, now that Xft has let go of every font
    }
    std::fflush(nullptr);
    std::exit(static_cast<int>(status));
}

void X11Backend::reportUnhandledError(const ErrorInfo& error) {
    messageBox(unhandledErrorText(error), UnhandledErrorStyle, Text(UnhandledErrorTitle));
}

} // namespace platform::linux_backend
