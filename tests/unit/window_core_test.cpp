// The window core as every back end drives it: activation and the first showing, the hold while
// a box is up, the keys that close, captions, and what the surface and screen readers are given.
#include "platform/window/window_core.h"
#include "tests/support/button_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::KeyInput;
using platform::WindowCore;
using platform::WindowKey;
using platform::WindowSettings;

// Everything the core tells, in order, as words.
struct Recorder : WindowCore::Owner, platform::WindowSurface, platform::ScreenReaderLink {
    std::vector<std::string> said;
    void onClicked() override { said.push_back("click"); }
    void onCloseAsked() override { said.push_back("close"); }
    void onCloseAskedWhileHeld() override { said.push_back("close while held"); }
    void onActivated() override { said.push_back("activated"); }
    void present(const platform::FormRenderer&, const platform::RenderState& state) override {
        presented = state;
    }
    void changed(const platform::FormRenderer&, const platform::RenderState&) override {
        said.push_back("told");
    }
    void focused() override { said.push_back("focused"); }
    void deactivated() override { said.push_back("deactivated"); }
    void availabilityChanged(bool available) override {
        said.push_back(available ? "available" : "unavailable");
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(said);
        return out;
    }
    platform::RenderState presented;
};

class WindowCoreTest : public ::testing::Test {
  protected:
    void make(WindowSettings settings) {
        core_ = std::make_unique<WindowCore>(form_, platform::ImageSource{}, button_cases::Dpi,
                                             std::nullopt, settings, recorder_);
        core_->attach(recorder_, recorder_);
        recorder_.take();
    }
    using Said = std::vector<std::string>;

    platform::FormDescription form_ = button_cases::form(nullptr);
    Recorder recorder_;
    std::unique_ptr<WindowCore> core_;
};

const WindowSettings MainWindow{false, true};
const WindowSettings Box{true, false};

TEST_F(WindowCoreTest, TheFirstShowingIsTheMainWindowsFirstActivationAndOnlyALostFocusEndsIt) {
    make(MainWindow);
    core_->shown();
    EXPECT_EQ(recorder_.take(), Said{"activated"});
    // The system's own activation after it, and a second showing, are the same activation.
    core_->focusGained();
    core_->shown();
    EXPECT_EQ(recorder_.take(), Said{"focused"});
    core_->focusLost();
    core_->focusGained();
    EXPECT_EQ(recorder_.take(), (Said{"deactivated", "activated", "focused"}));
}

TEST_F(WindowCoreTest, ABoxIsActivatedOnlyByTheSystem) {
    make(Box);
    core_->shown();
    EXPECT_EQ(recorder_.take(), Said{});
    core_->focusGained();
    EXPECT_EQ(recorder_.take(), (Said{"activated", "focused"}));
}

TEST_F(WindowCoreTest, WhileABoxHoldsTheWindowItsInputDoesNothingAndItsButtonIsUnavailable) {
    make(MainWindow);
    core_->pointer(button_cases::down(button_cases::On));
    ASSERT_TRUE(core_->buttonPressed());
    core_->hold();
    core_->hold(); // a second box over the first
    EXPECT_FALSE(core_->buttonPressed()) << "the press under way ends";
    EXPECT_FALSE(recorder_.presented.buttonPressed) << "and its look with it";
    core_->pointer(button_cases::up(button_cases::On));
    core_->keyPressed(KeyInput{WindowKey::Enter});
    core_->keyPressed(KeyInput{WindowKey::F4, true});
    core_->screenReaderClicked();
    core_->shown();
    core_->focusGained();
    core_->closeRequested();
    EXPECT_EQ(recorder_.take(), (Said{"unavailable", "focused", "close while held"}));

    core_->release(false);
    EXPECT_EQ(recorder_.take(), Said{}) << "one box is still up";
    core_->release(true);
    EXPECT_EQ(recorder_.take(), Said{"available"});
    // The first showing went by under the box: the activation after it counts.
    core_->activateIf(false);
    EXPECT_EQ(recorder_.take(), Said{});
    core_->activateIf(true);
    core_->screenReaderClicked();
    EXPECT_EQ(recorder_.take(), (Said{"activated", "click"}));
}

TEST_F(WindowCoreTest, TheBoxTakingTheActivationMakesTheWindowsNextOneCountAgain) {
    make(MainWindow);
    core_->shown();
    for (const bool boxWasActive : {false, true}) {
        SCOPED_TRACE(boxWasActive ? "the box was active" : "the box never was");
        core_->hold();
        core_->release(boxWasActive);
        recorder_.take();
        core_->activateIf(true);
        EXPECT_EQ(recorder_.take(), boxWasActive ? Said{"activated"} : Said{});
    }
}

TEST_F(WindowCoreTest, TheKeysThatClose) {
    const struct {
        const char* what;
        WindowSettings settings;
        KeyInput key;
        Said said;
    } cases[] = {
        {"Alt+F4", MainWindow, {WindowKey::F4, true}, {"close"}},
        {"Alt+F4 repeated", MainWindow, {WindowKey::F4, true, true}, {}},
        {"F4 alone", MainWindow, {WindowKey::F4}, {}},
        {"Escape on the main window", MainWindow, {WindowKey::Escape}, {}},
        {"Escape on a box", Box, {WindowKey::Escape}, {"close"}},
        {"Escape repeated on a box", Box, {WindowKey::Escape, false, true}, {}},
        {"Enter on a box", Box, {WindowKey::Enter}, {"click"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.settings);
        core_->keyPressed(c.key);
        core_->keyReleased(c.key.key);
        EXPECT_EQ(recorder_.take(), c.said);
    }
}

TEST_F(WindowCoreTest, ACaptionIsPresentedAndToldAndAnUnknownControlRefused) {
    make(MainWindow);
    EXPECT_TRUE(core_->setCaption(u"Scritta", u"Note"));
    EXPECT_EQ(recorder_.presented.captions.size(), 1U);
    EXPECT_EQ(recorder_.presented.captions.begin()->second, u"Note");
    EXPECT_EQ(recorder_.take(), Said{"told"});
    EXPECT_FALSE(core_->setCaption(u"Nessuno", u"Note"));
    EXPECT_EQ(recorder_.take(), Said{});
}

TEST_F(WindowCoreTest, TheFocusMarkBeforeTheFocusIsTheBackEndsChoice) {
    for (const bool startsFocused : {false, true}) {
        make(WindowSettings{false, true, startsFocused});
        EXPECT_EQ(core_->state().buttonFocused, startsFocused);
        core_->focusGained();
        EXPECT_TRUE(recorder_.presented.buttonFocused);
        core_->focusLost();
        EXPECT_FALSE(recorder_.presented.buttonFocused);
    }
}

} // namespace
