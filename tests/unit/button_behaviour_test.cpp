// The button's one behaviour, played from the table every system plays (button_cases.h): on the
// portable behaviour itself, and through the scripted double as a program's window meets it.
#include "platform/drawing/button_behaviour.h"
#include "platform/drawing/renderer.h"
#include "platform/testing/scripted_backend.h"
#include "tests/support/button_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace button_cases;
using platform::ButtonBehaviour;
using platform::FormRenderer;

std::string describe(const ButtonEvent& event) {
    static const char* const kinds[] = {"pointer down", "pointer move", "pointer up",
                                        "key down",     "key up",       "focus lost"};
    static const char* const keys[] = {"Space", "Enter", "another key"};
    std::string text = kinds[static_cast<int>(event.kind)];
    switch (event.kind) {
    case ButtonEvent::Kind::PointerDown:
    case ButtonEvent::Kind::PointerMove:
    case ButtonEvent::Kind::PointerUp:
        return text + " at " + std::to_string(event.x) + "," + std::to_string(event.y);
    case ButtonEvent::Kind::KeyDown:
    case ButtonEvent::Kind::KeyUp:
        return text + " " + keys[static_cast<int>(event.key)] + (event.repeat ? " (repeat)" : "");
    case ButtonEvent::Kind::FocusLost:
        break;
    }
    return text;
}

int clicks = 0;
void countClick() {
    ++clicks;
}

class ButtonTable : public ::testing::TestWithParam<Case> {};

TEST_P(ButtonTable, TheBehaviourGivesTheLookAndTheClicksOfEveryStep) {
    const platform::FormDescription window = form(countClick);
    const FormRenderer renderer(window, Dpi);
    ButtonBehaviour button(renderer.find(window.clickControl));
    int step = 0;
    for (const Step& expected : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++step) + ": " + describe(expected.event));
        const platform::ButtonOutcome outcome = button.handle(renderer, expected.event);
        EXPECT_EQ(outcome.pressed, expected.pressed);
        EXPECT_EQ(button.pressed(), expected.pressed);
        EXPECT_EQ(outcome.clicked, expected.clicked);
    }
}

TEST_P(ButtonTable, TheScriptedWindowRunsTheClickHandlerOnEveryClickAndNoOther) {
    platform::testing::ScriptedBackend system;
    const platform::FormDescription window = form(countClick);
    system.loadForm(window);
    int step = 0;
    for (const Step& expected : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++step) + ": " + describe(expected.event));
        clicks = 0;
        EXPECT_EQ(system.buttonInput(expected.event), expected.pressed);
        EXPECT_EQ(clicks, expected.clicked ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonTable, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// Windows asks for the pointer to be held (captured) for as long as a press by the pointer lasts.
TEST(ButtonBehaviour, HoldsThePointerFromItsPressOnTheButtonUntilItsReleaseOrTheFocusGoes) {
    const platform::FormDescription window = form(countClick);
    const FormRenderer renderer(window, Dpi);
    struct Row {
        std::vector<ButtonEvent> input;
        bool holds;
    };
    const Row rows[] = {
        {{down(On)}, true},
        {{down(On), move(Off)}, true},
        {{down(On), up(Off)}, false},
        {{down(Off)}, false},
        {{down(On), focusLost()}, false},
        {{keyDown(Space)}, false},
        {{down(On), keyDown(Space), keyUp(Space)}, true}, // the pointer's button is still down
    };
    for (const Row& row : rows) {
        ButtonBehaviour button(renderer.find(window.clickControl));
        std::string input;
        for (const ButtonEvent& event : row.input) {
            button.handle(renderer, event);
            input += describe(event) + "; ";
        }
        EXPECT_EQ(button.holdsPointer(), row.holds) << input;
    }
}

TEST(ButtonBehaviour, AWindowWithoutAButtonTakesNoInput) {
    const platform::FormDescription window = form(countClick);
    const FormRenderer renderer(window, Dpi);
    ButtonBehaviour none;
    for (const Case& c : cases()) {
        for (const Step& step : c.steps) {
            const platform::ButtonOutcome outcome = none.handle(renderer, step.event);
            EXPECT_FALSE(outcome.pressed || outcome.clicked) << c.name;
        }
    }
}

} // namespace
