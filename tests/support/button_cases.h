// The button's behaviour as a table of cases, which every system's tests play: the portable
// behaviour itself, the scripted double, and the real windows on X and on Windows. Each case is
// a run of input, with the look and the clicks expected after each piece of it.
#pragma once

#include "platform/drawing/button_behaviour.h"
#include "platform/form.h"

#include <cstddef>
#include <vector>

namespace button_cases {

using platform::ButtonEvent;
using platform::ButtonKey;

// The window the cases are played on: 100 x 60 pixels at 96 DPI with one button, 50 x 25
// pixels at (10, 10). A label beside it takes no clicks. Neither has text, so that no font is
// opened: after text was drawn on one test's display, pictures drawn on the next test's display
// of the same program fail (X error BadRequest).
inline const platform::ControlDescription* controls() {
    static const platform::ControlDescription table[] = {
        [] {
            platform::ControlDescription label;
            label.name = u"Scritta";
            label.kind = platform::ControlKind::Label;
            label.rect = {900, 150, 450, 375};
            return label;
        }(),
        [] {
            platform::ControlDescription button;
            button.name = u"Tasto";
            button.kind = platform::ControlKind::Button;
            button.rect = {150, 150, 750, 375};
            return button;
        }(),
    };
    return table;
}
inline constexpr std::size_t ControlCount = 2;
inline constexpr int Dpi = 96;
inline constexpr int Width = 100;
inline constexpr int Height = 60;

// Client points on the button, on the label, and on the window's background.
struct Point {
    int x;
    int y;
};
inline constexpr Point On{30, 20};
inline constexpr Point OnLabel{70, 20};
inline constexpr Point Off{50, 50};

// The form, its click handler given by the test.
inline platform::FormDescription form(platform::Handler onClick) {
    platform::FormDescription form;
    form.name = u"Prova";
    form.caption = u"Prova";
    form.background = {192, 192, 192};
    form.clientWidth = Width * 15;
    form.clientHeight = Height * 15;
    form.controls = {controls(), ControlCount};
    form.clickControl = u"Tasto";
    form.onClick = onClick;
    return form;
}

struct Step {
    ButtonEvent event;
    bool pressed; // the look after it
    bool clicked; // whether it clicked
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

inline ButtonEvent down(Point p) {
    return ButtonEvent::pointerDown(p.x, p.y);
}
inline ButtonEvent move(Point p) {
    return ButtonEvent::pointerMove(p.x, p.y);
}
inline ButtonEvent up(Point p) {
    return ButtonEvent::pointerUp(p.x, p.y);
}
inline ButtonEvent keyDown(ButtonKey key, bool repeat = false) {
    return ButtonEvent::keyDown(key, repeat);
}
inline ButtonEvent keyUp(ButtonKey key) {
    return ButtonEvent::keyUp(key);
}
inline ButtonEvent focusLost() {
    return ButtonEvent::focusLost();
}

inline constexpr bool Pressed = true;
inline constexpr bool Released = false;
inline constexpr bool Click = true;
inline constexpr bool NoClick = false;
inline constexpr ButtonKey Space = ButtonKey::Space;
inline constexpr ButtonKey Enter = ButtonKey::Enter;
inline constexpr ButtonKey OtherKey = ButtonKey::Other;

inline const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"PointerPressedAndReleasedOnTheButtonClicks",
         {{down(On), Pressed, NoClick}, {up(On), Released, Click}}},
        {"PointerReleasedOffTheButtonDoesNotClick",
         {{down(On), Pressed, NoClick}, {up(Off), Released, NoClick}}},
        {"PointerDraggedOffAndBackShowsThePressOnlyOverTheButton",
         {{down(On), Pressed, NoClick},
          {move(Off), Released, NoClick},
          {move(OnLabel), Released, NoClick},
          {move(On), Pressed, NoClick},
          {up(On), Released, Click}}},
        {"PointerPressedElsewhereStartsNoPress",
         {{down(Off), Released, NoClick},
          {move(On), Released, NoClick},
          {up(On), Released, NoClick},
          {down(OnLabel), Released, NoClick},
          {up(On), Released, NoClick}}},
        {"SpaceShowsThePressWhileDownAndClicksOnItsRelease",
         {{keyDown(Space), Pressed, NoClick}, {keyUp(Space), Released, Click}}},
        {"SpaceHeldDownRepeatsWithoutAnotherClick",
         {{keyDown(Space), Pressed, NoClick},
          {keyDown(Space, true), Pressed, NoClick},
          {keyDown(Space, true), Pressed, NoClick},
          {keyUp(Space), Released, Click},
          {keyUp(Space), Released, NoClick}}},
        {"EnterClicksAtOnceWithoutThePressedLook",
         {{keyDown(Enter), Released, Click}, {keyUp(Enter), Released, NoClick}}},
        {"EnterHeldDownClicksOnce",
         {{keyDown(Enter), Released, Click},
          {keyDown(Enter, true), Released, NoClick},
          {keyDown(Enter, true), Released, NoClick},
          {keyUp(Enter), Released, NoClick}}},
        {"ARepeatStartsNoPress", // the key was down before the window had the focus
         {{keyDown(Space, true), Released, NoClick},
          {keyUp(Space), Released, NoClick},
          {keyDown(Enter, true), Released, NoClick}}},
        {"OtherKeysDoNothing",
         {{keyDown(OtherKey), Released, NoClick}, {keyUp(OtherKey), Released, NoClick}}},
        {"LosingTheFocusEndsAKeyPressWithoutAClick",
         {{keyDown(Space), Pressed, NoClick},
          {focusLost(), Released, NoClick},
          {keyUp(Space), Released, NoClick}}},
        {"LosingTheFocusEndsAPointerPressWithoutAClick",
         {{down(On), Pressed, NoClick},
          {focusLost(), Released, NoClick},
          {move(On), Released, NoClick},
          {up(On), Released, NoClick}}},
        {"WithSpaceDownTheDragStillDecidesTheLook",
         {{keyDown(Space), Pressed, NoClick},
          {down(On), Pressed, NoClick},
          {move(Off), Released, NoClick},
          {move(On), Pressed, NoClick},
          {move(Off), Released, NoClick},
          {up(Off), Released, NoClick},
          {keyUp(Space), Released, NoClick}}},
        {"SpaceAndPointerTogetherClickOnceOnTheFirstRelease",
         {{keyDown(Space), Pressed, NoClick},
          {down(On), Pressed, NoClick},
          {up(On), Released, Click},
          {keyUp(Space), Released, NoClick}}},
        {"SpaceReleasedWhileThePointerHoldsThePressClicks",
         {{down(On), Pressed, NoClick},
          {move(Off), Released, NoClick},
          {keyDown(Space), Pressed, NoClick},
          {keyUp(Space), Released, Click},
          {move(On), Released, NoClick},
          {up(On), Released, NoClick}}},
        {"PointerMovingWithoutItsButtonLeavesASpacePressAlone",
         {{keyDown(Space), Pressed, NoClick},
          {move(Off), Pressed, NoClick},
          {up(Off), Pressed, NoClick},
          {keyUp(Space), Released, Click}}},
    };
    return all;
}

} // namespace button_cases
