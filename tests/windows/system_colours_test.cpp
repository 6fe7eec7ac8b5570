// The high-contrast palette the main window takes from what the system says of the user's
// colours, through a stand-in for the system that says high contrast is on or off with given
// system colours.
#include "platform/drawing/renderer.h"
#include "platform/testing/recording_canvas.h"
#include "platform/windows/system_colours.h"
#include "ui/QuadroBasePravel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using platform::Palette;
using platform::Rgb;
using platform::windows::highContrastPalette;

// What a system with these colours says, high contrast on or off.
class SchemeColours : public platform::windows::SystemColours {
  public:
    SchemeColours(bool on, std::map<int, COLORREF> colours)
        : on_(on), colours_(std::move(colours)) {}
    bool highContrastOn() const override { return on_; }
    COLORREF colour(int index) const override {
        const auto found = colours_.find(index);
        return found != colours_.end() ? found->second : RGB(1, 2, 3);
    }

  private:
    bool on_;
    std::map<int, COLORREF> colours_;
};

std::string show(Rgb c) {
    return "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
           std::to_string(c.blue) + ")";
}

// A scheme's colours for the parts the window paints.
std::map<int, COLORREF> scheme(COLORREF window, COLORREF text, COLORREF face, COLORREF faceText,
                               COLORREF highlight, COLORREF light, COLORREF shadow,
                               COLORREF darkShadow) {
    return {{COLOR_WINDOW, window},    {COLOR_WINDOWTEXT, text},       {COLOR_BTNFACE, face},
            {COLOR_BTNTEXT, faceText}, {COLOR_3DHIGHLIGHT, highlight}, {COLOR_3DLIGHT, light},
            {COLOR_3DSHADOW, shadow},  {COLOR_3DDKSHADOW, darkShadow}};
}

TEST(HighContrastColours, EachPartTakesItsSystemColour) {
    const SchemeColours colours(true, scheme(RGB(0, 0, 64), RGB(255, 255, 0), RGB(0, 64, 0),
                                             RGB(255, 255, 255), RGB(0, 255, 255), RGB(255, 0, 255),
                                             RGB(255, 128, 0), RGB(128, 255, 128)));
    const auto palette = highContrastPalette(colours);
    ASSERT_TRUE(palette);
    EXPECT_EQ(*palette, (Palette{.text = {255, 255, 0},
                                 .background = {0, 0, 64},
                                 .buttonFace = {0, 64, 0},
                                 .buttonText = {255, 255, 255},
                                 .highlight = {0, 255, 255},
                                 .light = {255, 0, 255},
                                 .shadow = {255, 128, 0},
                                 .darkShadow = {128, 255, 128}}));
}

TEST(HighContrastColours, OffTheDesignsColoursStayWhateverTheSystemColours) {
    const SchemeColours colours(false,
                                scheme(RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0),
                                       RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                       RGB(255, 255, 255), RGB(255, 255, 255)));
    EXPECT_FALSE(highContrastPalette(colours));
}

// The window painted in the schemes a user can choose: its surface in the window colour, every
// text in the window's or the button's text colour, each at 7:1 or more against what it stands
// on, the scheme's own colours kept where they already are.
TEST(HighContrastColours, TheWindowIsPaintedReadableInTheUsersScheme) {
    struct Case {
        const char* name;
        std::map<int, COLORREF> colours;
        bool keptAsGiven;
    };
    const Case cases[] = {
        {"black",
         scheme(RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255),
                RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 255, 255)),
         true},
        {"white",
         scheme(RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0),
                RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 0)),
         true},
        {"yellow on black, cyan buttons",
         scheme(RGB(0, 0, 0), RGB(255, 255, 0), RGB(0, 0, 0), RGB(0, 255, 255), RGB(255, 255, 255),
                RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 255, 255)),
         true},
        {"faint grey on grey, chosen by hand",
         scheme(RGB(128, 128, 128), RGB(160, 160, 160), RGB(96, 96, 96), RGB(128, 128, 128),
                RGB(255, 255, 255), RGB(192, 192, 192), RGB(110, 110, 110), RGB(100, 100, 100)),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SchemeColours colours(true, c.colours);
        const auto given = highContrastPalette(colours);
        ASSERT_TRUE(given);
        const platform::FormRenderer renderer(QuadroBasePravel, 96, {}, given);
        ASSERT_TRUE(renderer.colours().palette());
        const Palette& painted = *renderer.colours().palette();
        EXPECT_EQ(painted == *given, c.keptAsGiven);
        EXPECT_GE(platform::contrastRatio(painted.text, painted.background), 7.0);
        EXPECT_GE(platform::contrastRatio(painted.buttonText, painted.buttonFace), 7.0);

        platform::testing::RecordingCanvas canvas(renderer.clientWidth(), renderer.clientHeight());
        renderer.paint(canvas, platform::RenderState{});
        EXPECT_EQ(show(canvas.pixel(2, canvas.height() - 2)), show(painted.background));
        std::set<std::string> textColours;
        for (const auto& text : canvas.texts()) {
            textColours.insert(show(text.colour));
        }
        EXPECT_EQ(textColours,
                  (std::set<std::string>{show(painted.text), show(painted.buttonText)}));
    }
}

} // namespace
