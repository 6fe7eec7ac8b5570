// A window's one button and what the pointer and the keys do to it: pressed look, a click on
// the pointer's release over it, Space on its release, Enter at once (Escape too where asked),
// Alt+F4 closing the window.
#pragma once

#include "platform/drawing/renderer.h"

#include <cstdint>

namespace platform::wayland_backend {

enum class ButtonInput { Nothing, Click, Close };

class ButtonBehaviour {
  public:
    // `button` is the control's position, -1 for none; `state` is where its look goes.
    ButtonBehaviour(const FormRenderer& renderer, int button, RenderState& state)
        : renderer_(renderer), button_(button), state_(state) {}

    ButtonInput pointerPressed(int x, int y);
    ButtonInput pointerMoved(int x, int y);
    ButtonInput pointerReleased(int x, int y);
    // Keysyms, as xkbcommon gives them.
    ButtonInput keyPressed(std::uint32_t symbol, bool alt, bool escapeClicks);
    ButtonInput keyReleased(std::uint32_t symbol);
    // No press is held any longer (the focus went, a box took the input).
    void releaseHolds();

  private:
    bool over(int x, int y) const { return button_ >= 0 && renderer_.buttonAt(x, y) == button_; }

    const FormRenderer& renderer_;
    int button_;
    RenderState& state_;
    bool pointerHeld_ = false;
    bool keyHeld_ = false;
};

} // namespace platform::wayland_backend
