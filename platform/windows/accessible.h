// What screen readers are told of the main window on Win32: the window answers WM_GETOBJECT for
// its client area with an IAccessible of its own, whose children are simple elements (child ids
// 1, 2, ...) in reading order. oleacc and COM are loaded on the first request, so that a program
// that nobody reads pays nothing for them.
#pragma once

#include "platform/accessibility/accessible_tree.h"

#include <windows.h>

namespace platform::windows {

class ClientAccessible;

class WindowAccessibility {
  public:
    // The message the window is posted when an assistive technology runs the button's default
    // action: the window then clicks it, outside the call that asked.
    static constexpr UINT DefaultActionMessage = WM_APP + 0x11;

    WindowAccessibility(HWND window, const FormDescription& form);
    WindowAccessibility(const WindowAccessibility&) = delete;
    WindowAccessibility& operator=(const WindowAccessibility&) = delete;
    // Cuts the object off from the window: calls that still come get CO_E_OBJNOTCONNECTED.
    ~WindowAccessibility();

    // The answer to WM_GETOBJECT, or 0 when it is not the client area that is asked for (or
    // oleacc cannot be loaded): the caller then hands the message on.
    LRESULT answer(WPARAM wParam, LPARAM lParam, const FormRenderer& renderer,
                   const RenderState& state);
    // The names and places as the window is now; the names that changed are told.
    void update(const FormRenderer& renderer, const RenderState& state);
    // The window was enabled or disabled (a box of the program came or went): the window and
    // its button are available or not.
    void enabledChanged();
    // The button took the keyboard focus (the window did).
    void focusGained();

  private:
    HWND window_;
    AccessibleTree tree_;
    ClientAccessible* object_ = nullptr;
};

} // namespace platform::windows
