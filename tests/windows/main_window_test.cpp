// The Win32 main window, made for real (under Wine, on a display of its own) and driven by the
// messages the system sends it: the button table every system plays (button_cases.h), and the
// copy of its client area asked for by WM_PRINTCLIENT.
#include "platform/drawing/renderer.h"
#include "platform/testing/scripted_backend.h"
#include "platform/windows/fonts.h"
#include "platform/windows/gdi_canvas.h"
#include "platform/windows/main_window.h"
#include "tests/support/button_cases.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using namespace button_cases;

int clicks = 0;
void countClick() {
    ++clicks;
}

// The message each piece of the table's input comes as.
void send(HWND window, const ButtonEvent& input) {
    using Kind = ButtonEvent::Kind;
    const LPARAM point = MAKELPARAM(input.x, input.y);
    const WPARAM key = input.key == ButtonKey::Space   ? VK_SPACE
                       : input.key == ButtonKey::Enter ? VK_RETURN
                                                       : 'A';
    // A key's flags: its repeat count, and bit 30 when it was already down.
    const LPARAM keyFlags = 1 | (input.repeat ? (1L << 30) : 0);
    switch (input.kind) {
    case Kind::PointerDown:
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
        break;
    case Kind::PointerMove:
        SendMessageW(window, WM_MOUSEMOVE, 0, point);
        break;
    case Kind::PointerUp:
        SendMessageW(window, WM_LBUTTONUP, 0, point);
        break;
    case Kind::KeyDown:
        SendMessageW(window, WM_KEYDOWN, key, keyFlags);
        break;
    case Kind::KeyUp:
        SendMessageW(window, WM_KEYUP, key, 1 | (1L << 30) | (1L << 31));
        break;
    case Kind::FocusLost:
        SendMessageW(window, WM_KILLFOCUS, 0, 0);
        break;
    }
}

class MainWindowTest : public ::testing::Test {
  protected:
    platform::testing::ScriptedBackend system; // where the click handler's errors would go
    platform::FormDescription form_ = form(countClick);
};

TEST_F(MainWindowTest, PlaysTheButtonTableFromItsMessages) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        platform::windows::MainWindow window(GetModuleHandleW(nullptr), form_);
        ASSERT_TRUE(window.open());
        int step = 0;
        for (const Step& expected : c.steps) {
            SCOPED_TRACE("step " + std::to_string(++step));
            clicks = 0;
            send(window.handle(), expected.event);
            EXPECT_EQ(window.buttonPressed(), expected.pressed);
            EXPECT_EQ(clicks, expected.clicked ? 1 : 0);
        }
        // The pointer is let go of once no press holds it.
        if (!window.buttonPressed()) {
            EXPECT_NE(GetCapture(), window.handle());
        }
    }
}

TEST_F(MainWindowTest, HoldsThePointerWhileThePressByItLasts) {
    platform::windows::MainWindow window(GetModuleHandleW(nullptr), form_);
    send(window.handle(), down(On));
    EXPECT_EQ(GetCapture(), window.handle());
    send(window.handle(), move(Off));
    EXPECT_EQ(GetCapture(), window.handle());
    send(window.handle(), up(Off));
    EXPECT_EQ(GetCapture(), nullptr);

    // Another window taking the pointer ends the press without a click.
    send(window.handle(), down(On));
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    SetCapture(other);
    EXPECT_FALSE(window.buttonPressed());
    clicks = 0;
    send(window.handle(), up(On));
    EXPECT_EQ(clicks, 0);
    ReleaseCapture();
    DestroyWindow(other);
}

// What the window shows, copied into another device context, is what the renderer paints for
// the window's state: pixel for pixel, pressed or not.
TEST_F(MainWindowTest, PrintsItsClientAreaFromItsOwnPicture) {
    platform::windows::MainWindow window(GetModuleHandleW(nullptr), form_);
    for (const bool pressed : {false, true}) {
        SCOPED_TRACE(pressed ? "pressed" : "not pressed");
        if (pressed) {
            send(window.handle(), down(On));
        }
        platform::windows::FontCache fonts;
        platform::windows::GdiCanvas printed(fonts);
        printed.resize(Width, Height);
        SendMessageW(window.handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(printed.dc()),
                     PRF_CLIENT);
        GdiFlush();

        platform::windows::GdiCanvas expected(fonts);
        expected.resize(Width, Height);
        platform::RenderState state;
        state.buttonPressed = pressed;
        state.buttonFocused = true;
        platform::FormRenderer(form_, Dpi).paint(expected, state);
        GdiFlush();

        const std::vector<std::uint32_t> got(printed.pixels(), printed.pixels() + Width * Height);
        const std::vector<std::uint32_t> want(expected.pixels(),
                                              expected.pixels() + Width * Height);
        EXPECT_EQ(got, want);
    }
}

} // namespace
