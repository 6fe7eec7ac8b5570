#include "platform/wayland/wayland_backend.h"

#include "platform/linux/atspi_bridge.h"
#include "platform/linux/atspi_events.h"
#include "platform/linux/desktop_portal.h"
#include "platform/linux/linux_system.h"
#include "platform/runtime/runtime.h"
#include "platform/wayland/freetype_fonts.h"
#include "platform/wayland/main_window.h"
#include "platform/wayland/message_box_window.h"
#include "platform/wayland/seat.h"
#include "platform/wayland/toplevel.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_events.h"
#include "platform/window/high_contrast.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include <fontconfig/fontconfig.h>
#include <wayland-client.h>

namespace platform::wayland_backend {

namespace {

// How long showForm waits for the window to show, at most.
constexpr int ShowWaitMilliseconds = 2000;
// How long the first window waits for the desktop's settings, at most; an answer that comes
// later is taken as a change.
constexpr int PortalWaitMilliseconds = 500;

} // namespace

WaylandBackend::WaylandBackend() : wayland_(std::make_unique<WaylandConnection>()) {}

WaylandBackend::~WaylandBackend() {
    disconnect();
}

FreeTypeFonts& WaylandBackend::fonts() {
    if (!fonts_) {
        fonts_ = std::make_unique<FreeTypeFonts>(
            DisplayFontDefaults{static_cast<double>(wayland_->dpi()), FC_RGBA_UNKNOWN});
    }
    return *fonts_;
}

void WaylandBackend::disconnect() {
    main_.reset();
    fonts_.reset();
    if (accessibilityEvents_) {
        loop_.remove(*accessibilityEvents_);
    }
    if (portal_) {
        loop_.remove(*portal_);
    }
    portal_.reset();
    if (events_) {
        loop_.remove(*events_);
    }
    accessibilityEvents_.reset();
    accessibility_.reset();
    events_.reset();
    shell_.reset();
    seat_.reset();
    if (wayland_->display != nullptr) {
        wl_display_flush(wayland_->display);
    }
    wayland_->close();
}

bool WaylandBackend::connect() {
    if (wayland_->display != nullptr) {
        return true;
    }
    if (!wayland_->open()) {
        return false;
    }
    if (wayland_->decorations == nullptr && !wayland_->subcompositorOffered) {
        // Neither the compositor nor libdecor could frame a window: nothing the program shows
        // could be moved or closed.
        loseCompositor();
    }
    // The desktop's high contrast comes from its portal (takeDesktopPreferences); until it
    // answers, the user's switch alone.
    wayland_->highContrast = chooseHighContrast(std::nullopt);
    seat_ = std::make_unique<Seat>(*wayland_);
    shell_ = std::make_unique<Shell>(*wayland_);
    events_ = std::make_unique<WaylandEventSource>(wayland_->display);
    // No root window here: the bridge finds the accessibility bus through the session bus.
    accessibility_ = std::make_unique<linux_backend::AtspiBridge>(nullptr);
    // Keys go by the screen reader first; those it lets pass come back to their window.
    seat_->holdKeysWith(
        [this](const linux_backend::AccessibleKey& key) { return accessibility_->holdKey(key); });
    accessibility_->passKeysTo(
        [this](const linux_backend::AccessibleKey& key) { seat_->deliverHeld(key); });
    accessibilityEvents_ = std::make_unique<linux_backend::AtspiEventSource>(*accessibility_);
    loop_.add(*events_);
    loop_.add(*accessibilityEvents_);
    portal_ = std::make_unique<linux_backend::DesktopPortal>([this] { takeDesktopPreferences(); });
    loop_.add(*portal_);
    portal_->start();
    return true;
}

void WaylandBackend::takeDesktopPreferences() {
    const linux_backend::DesktopPreferences& preferences = portal_->preferences();
    const std::optional<Palette> highContrast = chooseHighContrast(preferences.highContrast);
    if (wayland_->highContrast == highContrast &&
        wayland_->textScale1000 == preferences.textScale1000) {
        return;
    }
    wayland_->highContrast = highContrast;
    wayland_->textScale1000 = preferences.textScale1000;
    if (main_) {
        main_->surface().desktopChanged();
    }
}

bool WaylandBackend::runLoop(const std::function<bool()>& finished,
                             std::optional<linux_backend::LoopClock::time_point> until) {
    bool done = false;
    try {
        done = loop_.run([&] { return events_->lost() || finished(); }, until);
    } catch (const std::system_error& failure) {
        std::fprintf(stderr, "pravelon: attesa degli eventi fallita (%s)\n", failure.what());
        terminate(ExitStatus::EndedByError);
    }
    if (events_->lost()) {
        loseCompositor();
    }
    return done;
}

void WaylandBackend::loseCompositor() {
    std::fputs("pravelon: connessione al compositore Wayland perduta\n", stderr);
    WaylandBackend::terminate(ExitStatus::EndedByError);
}

std::string WaylandBackend::noDisplayMessage() const {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return std::string("pravelon: impossibile connettersi al compositore Wayland \"") +
           (name != nullptr && *name != 0 ? name : "wayland-0") + "\"";
}

void WaylandBackend::beep() {
    // Wayland has no bell for a program's window in the protocols offered here.
}

void WaylandBackend::messageBox(const Text& text, std::int32_t style, const Text& title) {
    if (wayland_->display == nullptr) {
        writeBoxToStandardError(text, title);
        return;
    }
    bool boxWasActive = false;
    Toplevel* owner =
        main_ && main_->surface().hasToplevel() ? &main_->surface().toplevel() : nullptr;
    if (main_) {
        main_->boxOpened();
    }
    // A box over a window that is not on the screen yet would be placed before the window is:
    // it waits (a moment at most) for the window's first picture to be drawn.
    if (owner != nullptr && !main_->surface().presented()) {
        runLoop([this] { return !main_ || main_->surface().presented(); },
                linux_backend::LoopClock::now() + std::chrono::milliseconds(ShowWaitMilliseconds));
    }
    try {
        MessageBoxWindow box(*wayland_, *seat_, pictures_, fonts(), *accessibility_, text, style,
                             title, wayland_->dpi(), wayland_->scale(), owner);
        box.show(*shell_);
        runLoop([&box] { return box.answered(); });
        boxWasActive = box.wasActive();
    } catch (const RuntimeError&) {
        // No box can be made: the user is told all the same.
        writeBoxToStandardError(text, title);
    }
    if (main_) {
        main_->boxClosed(boxWasActive);
    }
    // The compositor gives the main window back its activation as the box goes.
    if (!events_->roundtrip()) {
        runLoop([] { return true; }); // says so, and ends the program
    }
    if (main_) {
        main_->activateIfActive();
    }
}

void WaylandBackend::setPointer(std::int16_t code) {
    if (seat_) {
        seat_->setPointer(code);
    }
}

void WaylandBackend::loadForm(const FormDescription& form) {
    // A broken picture fails the load before any window exists.
    pictures_.preload(form);
    // The window is made in the desktop's colours and size from the first.
    runLoop([this] { return portal_->answered(); },
            linux_backend::LoopClock::now() + std::chrono::milliseconds(PortalWaitMilliseconds));
    takeDesktopPreferences();
    main_ = std::make_unique<MainWindow>(*wayland_, *seat_, pictures_, fonts(), *accessibility_,
                                         *events_, form, wayland_->dpi(), wayland_->scale());
    mainLoaded_ = true;
}

bool WaylandBackend::formLoaded() const {
    return mainLoaded_;
}

void WaylandBackend::showForm() {
    if (!main_ || main_->shown()) {
        return;
    }
    main_->show(*shell_);
    // Until the window shows, so that the repaint that follows is seen; its activation (work
    // the compositor's answer queues) runs from the event loop. Only the compositor's answers
    // are read here: a loop of its own, asleep on the connection between them.
    const auto deadline =
        linux_backend::LoopClock::now() + std::chrono::milliseconds(ShowWaitMilliseconds);
    linux_backend::RunLoop compositorOnly;
    compositorOnly.add(*events_);
    events_->holdDeferred(true);
    try {
        compositorOnly.run([this] { return events_->lost() || !main_ || main_->shown(); },
                           deadline);
    } catch (const std::system_error& failure) {
        std::fprintf(stderr, "pravelon: attesa degli eventi fallita (%s)\n", failure.what());
        terminate(ExitStatus::EndedByError);
    }
    events_->holdDeferred(false);
    if (events_->lost()) {
        loseCompositor();
    }
}

void WaylandBackend::repaintForm() {
    if (main_) {
        main_->repaint();
        wl_display_flush(wayland_->display);
    }
}

void WaylandBackend::setCaption(TextView control, const Text& caption) {
    if (!main_ || !main_->setCaption(control, caption)) {
        raiseError(error_number::ObjectNotSet);
    }
}

bool WaylandBackend::anyWindowOpen() const {
    return main_ != nullptr;
}

void WaylandBackend::letGoOfClosedWindow() {
    if (main_ && main_->closed()) {
        main_.reset();
        wl_display_flush(wayland_->display);
    }
}

void WaylandBackend::runEventLoop() {
    runLoop([this] {
        letGoOfClosedWindow();
        return !main_;
    });
}

void WaylandBackend::terminate(ExitStatus status) {
    // libdecor's frames hold fonts of their own to the end.
    const bool usedFonts = fonts_ != nullptr && !(shell_ && shell_->drawsFrames());
    disconnect();
    if (usedFonts) {
        FcFini(); // fontconfig's caches, now that the canvases have let go of every font
    }
    std::fflush(nullptr);
    std::exit(static_cast<int>(status));
}

void WaylandBackend::reportUnhandledError(const ErrorInfo& error) {
    messageBox(unhandledErrorText(error), UnhandledErrorStyle, Text(UnhandledErrorTitle));
}

} // namespace platform::wayland_backend
