#include "platform/x11/x11_backend.h"

#include "platform/drawing/renderer.h"
#include "platform/linux/atspi_bridge.h"
#include "platform/linux/atspi_events.h"
#include "platform/linux/linux_system.h"
#include "platform/runtime/runtime.h"
#include "platform/window/high_contrast.h"
#include "platform/x11/drawing.h"
#include "platform/x11/main_window.h"
#include "platform/x11/message_box_window.h"
#include "platform/x11/window_fitting.h"
#include "platform/x11/work_area.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_events.h"
#include "platform/x11/xsettings_watch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include <X11/XKBlib.h>

namespace platform::linux_backend {

namespace {

constexpr int MapWaitMilliseconds = 2000;

} // namespace

X11Backend::X11Backend() : x_(std::make_unique<X11Connection>()) {}

X11Backend::~X11Backend() {
    closeDisplay();
}

void X11Backend::closeDisplay() {
    if (x_->display == nullptr) {
        return;
    }
    main_.reset();
    if (settings_) {
        loop_.remove(*settings_);
    }
    settings_.reset();
    loop_.remove(*accessibilityEvents_);
    loop_.remove(*events_);
    accessibilityEvents_.reset();
    events_.reset();
    accessibility_.reset();
    drawing_.reset();
    x_->close();
}

void X11Backend::applyPointer(bool waiting) {
    if (x_->display == nullptr || !main_) {
        return;
    }
    if (waiting) {
        drawing_->pointer().showWhileWaitingOn(main_->id());
    } else {
        drawing_->pointer().showOn(main_->id());
    }
}

bool X11Backend::connect() {
    if (x_->display != nullptr) {
        return true;
    }
    installXErrorHandlers();
    if (!x_->open()) {
        return false;
    }
    drawing_ = std::make_unique<Drawing>(x_->display, x_->screen);
    accessibility_ = std::make_unique<AtspiBridge>(
        x_->display, x_->root,
        [this](const std::function<void(Canvas&)>& work) { drawing_->measure(work); });
    events_ = std::make_unique<X11EventSource>(x_->display);
    events_->routeOthers([this](const XEvent& event) { handleOther(event); });
    // Keys go by the screen reader first; those it lets pass come back to their window.
    events_->holdKeysWith([this](const XEvent& key) { return accessibility_->holdKey(key); });
    accessibility_->passKeysTo([this](const XEvent& key) { events_->deliverHeld(key); });
    settings_ = std::make_unique<XSettingsWatch>(*x_, [this] { followDesktop(); });
    followDesktop();
    accessibilityEvents_ = std::make_unique<AtspiEventSource>(*accessibility_);
    loop_.add(*events_);
    loop_.add(*settings_); // after the connection: a burst of changes is read once
    loop_.add(*accessibilityEvents_);
    XkbSetDetectableAutoRepeat(x_->display, True, nullptr);
    return true;
}

void X11Backend::handleOther(const XEvent& event) {
    if (settings_->handle(event)) {
        return;
    }
    if (event.type != PropertyNotify) {
        return;
    }
    accessibility_->rootPropertyChanged(event.xproperty);
    if (main_ && changesTheFit(event.xproperty, *x_, main_->id())) {
        main_->refit(); // the work area
    }
}

void X11Backend::followDesktop() {
    const DesktopLook& look = settings_->look();
    x_->dpi = x_->readDpi(look.dpi);
    x_->highContrast = chooseHighContrast(look.highContrast);
    if (main_) {
        main_->refit();
    }
}

bool X11Backend::runLoop(const std::function<bool()>& finished,
                         std::optional<LoopClock::time_point> until) {
    try {
        return loop_.run(finished, until);
    } catch (const std::system_error& failure) {
        std::fprintf(stderr, "pravelon: attesa degli eventi fallita (%s)\n", failure.what());
    }
    X11Backend::terminate(ExitStatus::EndedByError);
}

std::string X11Backend::noDisplayMessage() const {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == 0) {
        return "pravelon: impossibile aprire il display X (DISPLAY non impostato)";
    }
    return std::string("pravelon: impossibile aprire il display X \"") + name + "\"";
}

void X11Backend::beep() {
    if (Display* display = x_->display; display != nullptr) {
        XBell(display, 0);
        XFlush(display);
    }
}

void X11Backend::messageBox(const Text& text, std::int32_t style, const Text& title) {
    // One OK button for every box of the program; the style chooses the sign.
    if (x_->display == nullptr) {
        writeBoxToStandardError(text, title);
        return;
    }
    applyPointer(true);
    bool boxWasActive = false;
    const bool owned = main_ != nullptr;
    try {
        MessageBoxWindow box(*x_, *drawing_, *accessibility_, *events_, text, style, title,
                             main_ ? &main_->window() : nullptr, main_ && main_->mapped());
        if (main_) {
            main_->boxOpened();
        }
        box.show();
        // Until it is answered, or its owner goes (destroyed, or closed by the window manager),
        // which takes the box with it.
        runLoop([&box, owned, this] { return box.answered() || (owned && !main_); });
        boxWasActive = box.wasActive();
    } catch (const RuntimeError&) {
        // No box can be made (no font to write it in, or the server refused its window): the
        // user is told all the same.
        writeBoxToStandardError(text, title);
        return;
    }
    if (owned && !main_) {
        // No window of the program is left: it ends as one that reported an error.
        terminate(ExitStatus::EndedByError);
    }
    if (main_) {
        main_->boxClosed(boxWasActive);
    }
    XSync(x_->display, False);
    if (main_) {
        main_->activateIfFocused();
    }
}

void X11Backend::setPointer(std::int16_t code) {
    if (drawing_) {
        drawing_->pointer().set(code);
    }
    applyPointer();
}

void X11Backend::loadForm(const FormDescription& form) {
    // A broken picture fails the load before any window exists.
    drawing_->pictures().preload(form);
    // Centred in the work area, at the largest DPI up to the desktop's at which it fits there;
    // the frame's gravity keeps the client's centre in place. Once the window manager has said
    // what frame it gives the window, the window is fitted again with it.
    const FirstPlace place = firstPlace(*x_, form);
    main_ = std::make_unique<MainWindow>(*x_, *drawing_, *accessibility_, form, place.x, place.y,
                                         place.look.dpi);
    if (x_->windowManagerRunning()) {
        requestFrameExtents(*x_, main_->id());
    }
    // Once the window is closed, the back end lets go of it.
    events_->route(main_->id(), [this](const XEvent& event) {
        main_->handle(event);
        if (main_->closed()) {
            events_->unroute(event.xany.window);
            main_.reset();
            XFlush(x_->display);
        }
    });
    mainLoaded_ = true;
    applyPointer();
}

bool X11Backend::formLoaded() const {
    return mainLoaded_;
}

void X11Backend::showForm() {
    if (!main_) {
        return;
    }
    if (main_->mapped()) {
        main_->raise();
        return;
    }
    main_->map();
    // Until the window shows, so that the repaint that follows is seen.
    runLoop([this] { return !main_ || main_->mapped(); },
            LoopClock::now() + std::chrono::milliseconds(MapWaitMilliseconds));
}

void X11Backend::repaintForm() {
    if (main_) {
        main_->repaint();
    }
}

void X11Backend::setCaption(TextView control, const Text& caption) {
    if (!main_ || !main_->setCaption(control, caption)) {
        raiseError(error_number::ObjectNotSet);
    }
}

bool X11Backend::anyWindowOpen() const {
    return main_ != nullptr;
}

void X11Backend::runEventLoop() {
    applyPointer(true);
    runLoop([this] { return !main_; });
}

void X11Backend::terminate(ExitStatus status) {
    const bool usedFonts = x_->display != nullptr;
    closeDisplay();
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
