// What every window of the program does, written once for every system: its renderer and the
// state it paints (captions, the button's pressed look and focus mark), the one button
// behaviour (platform/drawing/button_behaviour.h), activation and the first showing, the hold
// while a box of the program is up, close requests, and what screen readers are told.
//
// A back end's window only turns its system's events into the core's input below (pointer,
// keys, focus, the frame's close, the window shown) and presents what the core paints through
// its WindowSurface; what the window is for (the main window's handlers, the box's answer) its
// Owner decides.
#pragma once

#include "platform/drawing/button_behaviour.h"
#include "platform/drawing/palette.h"
#include "platform/drawing/renderer.h"
#include "platform/form.h"

#include <memory>
#include <optional>

namespace platform {

// The keys a window acts on, as every system names them.
enum class WindowKey { Space, Enter, Escape, F4, Other };

struct KeyInput {
    WindowKey key = WindowKey::Other;
    bool alt = false;
    bool repeat = false; // the key's auto-repeat, already down
};

// Where the window's pictures are shown, on the system.
class WindowSurface {
  public:
    virtual ~WindowSurface() = default;
    // The window as `state` says: painted where it changed since the last picture, and shown.
    virtual void present(const FormRenderer& renderer, const RenderState& state) = 0;
};

// What screen readers are told of the window, by the system's bridge.
class ScreenReaderLink {
  public:
    virtual ~ScreenReaderLink() = default;
    // The names, texts and places as they are now.
    virtual void changed(const FormRenderer& renderer, const RenderState& state) = 0;
    // The button took the keyboard focus (which makes the window the active one).
    virtual void focused() = 0;
    virtual void deactivated() = 0;
    // While a box of the program is up, the button is unavailable.
    virtual void availabilityChanged(bool available) = 0;
};

struct WindowSettings {
    // Escape asks for the window to be closed, as the frame's close and Alt+F4 do (the box).
    bool escapeCloses = false;
    // The window's first showing counts as its first activation, whatever the desktop does
    // after (the main window).
    bool firstShowingActivates = false;
    // The focus mark shows from the first picture, before the system gives the focus.
    bool startsFocused = true;
};

class WindowCore {
  public:
    class Owner {
      public:
        virtual ~Owner() = default;
        // The button was clicked (pointer, keys or a screen reader), while the window takes input.
        virtual void onClicked() = 0;
        // The frame's close, Alt+F4, or Escape where it closes, while the window takes input.
        virtual void onCloseAsked() = 0;
        // The frame's close while a box holds the input: the system closes it all the same.
        virtual void onCloseAskedWhileHeld() {}
        // The window became the program's active window: once each activation, never while a
        // box holds the input.
        virtual void onActivated() {}
    };

    // `images` lends the pictures at their sizes; the renderer is made at `dpi` in the
    // high-contrast palette where there is one.
    WindowCore(const FormDescription& form, ImageSource images, int dpi,
               const std::optional<Palette>& highContrast, WindowSettings settings, Owner& owner);
    WindowCore(const WindowCore&) = delete;
    WindowCore& operator=(const WindowCore&) = delete;

    // The system's window, once it is made: from then on changes are presented and told.
    void attach(WindowSurface& surface, ScreenReaderLink& readers);

    const FormDescription& form() const { return form_; }
    const FormRenderer& renderer() const { return *renderer_; }
    const RenderState& state() const { return state_; }
    bool buttonPressed() const { return state_.buttonPressed; }
    bool buttonHoldsPointer() const { return button_.holdsPointer(); }
    // Whether the user's input counts now: no box of the program is up.
    bool takesInput() const { return holds_ == 0; }
    bool active() const { return active_; }

    // A renderer for the window at another DPI or palette, for the back end to make a surface
    // of its size before it adopts it; adopted, the window is painted and told anew.
    std::unique_ptr<FormRenderer> layOut(int dpi, const std::optional<Palette>& highContrast) const;
    void adopt(std::unique_ptr<FormRenderer> renderer);

    // Input, as the back end translates it. Pointer positions are client pixels.
    void pointer(const ButtonEvent& event);
    void keyPressed(const KeyInput& key);
    void keyReleased(WindowKey key);
    // The pointer went elsewhere while a press held it (Windows' capture): the press ends.
    void pointerLost();
    // The keys went to another window: a press under way ends without a click.
    void cancelPress();
    // The window's button took or lost the keyboard focus: the window is active or not.
    void focusGained();
    void focusLost();
    // The system shows the window.
    void shown();
    // The frame's close (or the system's).
    void closeRequested();
    // A screen reader's click on the button.
    void screenReaderClicked();

    // False when the window has no such control.
    bool setCaption(TextView control, const Text& caption);
    // Presents the state as it is.
    void redraw();

    // A box of the program holds the input until as many releases have come; a press under way
    // ends without a click.
    void hold();
    // `boxWasActive`: the box took the activation, so that the window's next one counts anew.
    void release(bool boxWasActive);
    // After a box: where the system says the window is active, it becomes so (and its
    // activation runs); otherwise its next activation does it.
    void activateIf(bool systemSaysActive);

  private:
    void handle(const ButtonEvent& event);
    void activate();
    void present();

    const FormDescription& form_;
    ImageSource images_;
    WindowSettings settings_;
    Owner& owner_;
    std::unique_ptr<FormRenderer> renderer_;
    RenderState state_;
    ButtonBehaviour button_;
    WindowSurface* surface_ = nullptr;
    ScreenReaderLink* readers_ = nullptr;
    int holds_ = 0;
    bool active_ = false;
    bool everShown_ = false;
};

// A key's meaning to the button.
ButtonKey buttonKey(WindowKey key);

} // namespace platform
