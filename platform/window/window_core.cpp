#include "platform/window/window_core.h"

namespace platform {

ButtonKey buttonKey(WindowKey key) {
    switch (key) {
    case WindowKey::Space:
        return ButtonKey::Space;
    case WindowKey::Enter:
        return ButtonKey::Enter;
    default:
        return ButtonKey::Other;
    }
}

WindowCore::WindowCore(const FormDescription& form, ImageSource images, int dpi,
                       const std::optional<Palette>& highContrast, WindowSettings settings,
                       Owner& owner)
    : form_(form), images_(std::move(images)), settings_(settings), owner_(owner),
      renderer_(layOut(dpi, highContrast)), button_(renderer_->find(form.clickControl)) {
    state_.buttonFocused = settings.startsFocused;
}

void WindowCore::attach(WindowSurface& surface, ScreenReaderLink& readers) {
    surface_ = &surface;
    readers_ = &readers;
    readers_->changed(*renderer_, state_);
}

std::unique_ptr<FormRenderer> WindowCore::layOut(int dpi,
                                                 const std::optional<Palette>& highContrast) const {
    return std::make_unique<FormRenderer>(form_, dpi, images_, highContrast);
}

void WindowCore::adopt(std::unique_ptr<FormRenderer> renderer) {
    // The button's place in the table is the same at every DPI: a press goes on through it.
    renderer_ = std::move(renderer);
    present();
    if (readers_ != nullptr) {
        readers_->changed(*renderer_, state_);
    }
}

void WindowCore::present() {
    if (surface_ != nullptr) {
        surface_->present(*renderer_, state_);
    }
}

void WindowCore::redraw() {
    present();
}

void WindowCore::handle(const ButtonEvent& event) {
    const ButtonOutcome outcome = button_.handle(*renderer_, event);
    if (outcome.pressed != state_.buttonPressed) {
        state_.buttonPressed = outcome.pressed;
        present();
    }
    if (outcome.clicked) {
        owner_.onClicked();
    }
}

void WindowCore::pointer(const ButtonEvent& event) {
    if (takesInput()) {
        handle(event);
    }
}

void WindowCore::keyPressed(const KeyInput& key) {
    if (!takesInput()) {
        return;
    }
    if ((key.key == WindowKey::F4 && key.alt) ||
        (key.key == WindowKey::Escape && settings_.escapeCloses)) {
        if (!key.repeat) {
            owner_.onCloseAsked();
        }
        return;
    }
    handle(ButtonEvent::keyDown(buttonKey(key.key), key.repeat));
}

void WindowCore::keyReleased(WindowKey key) {
    if (takesInput()) {
        handle(ButtonEvent::keyUp(buttonKey(key)));
    }
}

void WindowCore::pointerLost() {
    if (button_.holdsPointer()) {
        handle(ButtonEvent::focusLost());
    }
}

void WindowCore::focusGained() {
    state_.buttonFocused = true;
    present();
    // The activation first (the main window's puts its notes in): a screen reader told of the
    // focus reads the window as it is then.
    activate();
    if (readers_ != nullptr) {
        readers_->focused();
    }
}

void WindowCore::focusLost() {
    state_.buttonPressed = button_.handle(*renderer_, ButtonEvent::focusLost()).pressed;
    state_.buttonFocused = false;
    active_ = false;
    present();
    if (readers_ != nullptr) {
        readers_->deactivated();
    }
}

void WindowCore::shown() {
    if (everShown_) {
        return;
    }
    everShown_ = true;
    if (settings_.firstShowingActivates) {
        activate();
    }
}

void WindowCore::activate() {
    if (active_ || !takesInput()) {
        return;
    }
    active_ = true;
    owner_.onActivated();
}

void WindowCore::closeRequested() {
    if (takesInput()) {
        owner_.onCloseAsked();
    } else {
        owner_.onCloseAskedWhileHeld();
    }
}

void WindowCore::screenReaderClicked() {
    if (takesInput()) {
        owner_.onClicked();
    }
}

bool WindowCore::setCaption(TextView control, const Text& caption) {
    const int position = renderer_->find(control);
    if (position < 0) {
        return false;
    }
    state_.captions[position] = caption;
    present();
    if (readers_ != nullptr) {
        readers_->changed(*renderer_, state_);
    }
    return true;
}

void WindowCore::cancelPress() {
    const bool pressed = button_.handle(*renderer_, ButtonEvent::focusLost()).pressed;
    if (pressed != state_.buttonPressed) {
        state_.buttonPressed = pressed;
        present();
    }
}

void WindowCore::hold() {
    ++holds_;
    cancelPress();
    if (holds_ == 1 && readers_ != nullptr) {
        readers_->availabilityChanged(false);
    }
}

void WindowCore::release(bool boxWasActive) {
    if (holds_ == 0) {
        return;
    }
    if (--holds_ == 0 && readers_ != nullptr) {
        readers_->availabilityChanged(true);
    }
    if (boxWasActive) {
        active_ = false;
    }
}

void WindowCore::activateIf(bool systemSaysActive) {
    if (systemSaysActive) {
        activate();
    }
}

} // namespace platform
