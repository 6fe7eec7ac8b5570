#include "platform/drawing/palette.h"
#include "platform/drawing/renderer.h"
#include "platform/testing/recording_canvas.h"
#include "ui/QuadroBasePravel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace platform;
using platform::testing::RecordingCanvas;

namespace {

constexpr Rgb Black{0, 0, 0};
constexpr Rgb White{255, 255, 255};

std::string show(Rgb c) {
    return "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
           std::to_string(c.blue) + ")";
}

// A palette of colours that appear nowhere in the design, one for each part, all readable as
// they are: a painted pixel's colour names the part that painted it.
constexpr Palette Distinct{
    .text = {255, 255, 0},         // yellow on
    .background = {0, 0, 64},      // navy
    .buttonFace = {0, 64, 0},      // dark green, under
    .buttonText = {255, 255, 255}, // white
    .highlight = {0, 255, 255},
    .light = {255, 0, 255},
    .shadow = {255, 128, 0},
    .darkShadow = {128, 255, 128},
};

} // namespace

TEST(ContrastRatio, FollowsTheWcagFormula) {
    struct Case {
        Rgb a;
        Rgb b;
        double ratio;
    };
    const Case cases[] = {
        {Black, White, 21.0},
        {White, White, 1.0},
        {{119, 119, 119}, White, 4.48}, // the well-known grey just short of 4.5:1
        {{0, 0, 255}, White, 8.59},
        {{192, 0, 0}, {192, 192, 192}, 3.56}, // the title's red on the window's grey
        {{255, 255, 0}, {0, 0, 64}, 18.21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.a) + " on " + show(c.b));
        EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.01);
        EXPECT_DOUBLE_EQ(contrastRatio(c.a, c.b), contrastRatio(c.b, c.a));
    }
}

TEST(ReadableColours, APairAlreadyReadableIsKept) {
    const ColourPair pairs[] = {{Black, White},
                                {White, Black},
                                {{255, 255, 0}, {0, 0, 64}},
                                {{0, 0, 128}, {255, 255, 224}}};
    for (const ColourPair& pair : pairs) {
        SCOPED_TRACE(show(pair.text) + " on " + show(pair.background));
        EXPECT_EQ(readablePair(pair.text, pair.background), pair);
    }
}

TEST(ReadableColours, TextTooFaintBecomesBlackOrWhiteAndTheBackgroundStaysWhereThatIsEnough) {
    struct Case {
        Rgb text;
        Rgb background;
        ColourPair expected;
    };
    const Case cases[] = {
        {{192, 192, 192}, White, {Black, White}},
        {{64, 64, 64}, Black, {White, Black}},
        {{0, 0, 255}, {0, 0, 128}, {White, {0, 0, 128}}},
        {{255, 255, 0}, {255, 255, 224}, {Black, {255, 255, 224}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.text) + " on " + show(c.background));
        EXPECT_EQ(readablePair(c.text, c.background), c.expected);
    }
}

TEST(ReadableColours, EveryPairReachesSevenToOneAndAMidToneBackgroundMovesNoFurtherThanNeeded) {
    // Text and backgrounds over the whole colour cube, mid-tones among them, where neither black
    // nor white text alone is enough.
    std::vector<Rgb> colours;
    for (int r = 0; r <= 255; r += 51) {
        for (int g = 0; g <= 255; g += 51) {
            for (int b = 0; b <= 255; b += 51) {
                colours.push_back(Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                      static_cast<std::uint8_t>(b)});
            }
        }
    }
    colours.push_back({119, 119, 119}); // nearly the same contrast with black and with white
    int movedBackgrounds = 0;
    for (const Rgb background : colours) {
        for (const Rgb text : colours) {
            const ColourPair result = readablePair(text, background);
            ASSERT_GE(contrastRatio(result.text, result.background), MinimumTextContrast)
                << show(text) << " on " << show(background);
            if (result.background == background) {
                continue;
            }
            ++movedBackgrounds;
            // Moved only where black or white text on the background as given was not enough.
            ASSERT_TRUE(result.text == Black || result.text == White) << show(background);
            ASSERT_LT(contrastRatio(result.text, background), MinimumTextContrast);
        }
    }
    EXPECT_GT(movedBackgrounds, 0) << "no mid-tone background among the cases";
}

TEST(ReadableColours, APaletteIsMadeReadableForTheTextTheButtonAndTheLines) {
    // As a system may give it: grey on grey, a button in its face's colour, shadows the colour of
    // the background.
    const Palette given{.text = {128, 128, 128},
                        .background = {160, 160, 160},
                        .buttonFace = {0, 0, 0},
                        .buttonText = {40, 40, 40},
                        .highlight = {255, 255, 255},
                        .light = {200, 200, 200},
                        .shadow = {160, 160, 160},
                        .darkShadow = {150, 150, 150}};
    const Palette result = readable(given);
    EXPECT_GE(contrastRatio(result.text, result.background), MinimumTextContrast);
    EXPECT_GE(contrastRatio(result.buttonText, result.buttonFace), MinimumTextContrast);
    EXPECT_EQ(show(result.buttonFace), show(Black));
    EXPECT_EQ(show(result.buttonText), show(White));
    // The shaded lines would not show on the background: they take the text's colour.
    EXPECT_EQ(show(result.shadow), show(result.text));
    EXPECT_EQ(show(result.darkShadow), show(result.text));
    // The lit side is left as given.
    EXPECT_EQ(show(result.highlight), show(given.highlight));
    EXPECT_EQ(show(result.light), show(given.light));
    // A readable palette is its own readable form.
    EXPECT_EQ(readable(Distinct), Distinct);
}

TEST(ReadableColours, TheDesktopThemesPalettesAreBlackAndWhite) {
    for (const Palette& palette : {darkOnLightPalette(), lightOnDarkPalette()}) {
        EXPECT_DOUBLE_EQ(contrastRatio(palette.text, palette.background), 21.0);
        EXPECT_DOUBLE_EQ(contrastRatio(palette.buttonText, palette.buttonFace), 21.0);
        EXPECT_EQ(readable(palette), palette);
    }
    EXPECT_EQ(show(darkOnLightPalette().background), show(White));
    EXPECT_EQ(show(lightOnDarkPalette().background), show(Black));
}

// --- The window painted in a high-contrast palette ------------------------------------------

namespace {

struct HighContrastWindow {
    explicit HighContrastWindow(int dpi, const Palette& palette)
        : renderer(QuadroBasePravel, dpi, {}, palette),
          canvas(renderer.clientWidth(), renderer.clientHeight()) {
        RenderState state;
        state.buttonFocused = true;
        renderer.paint(canvas, state);
    }

    PixelRect rect(TextView name, std::int16_t index = NoIndex) const {
        return renderer.controlRect(renderer.find(name, index));
    }
    std::map<std::string, int> coloursIn(const PixelRect& r) const {
        std::map<std::string, int> count;
        for (int y = r.y; y < r.bottom(); ++y) {
            for (int x = r.x; x < r.right(); ++x) {
                ++count[show(canvas.pixel(x, y))];
            }
        }
        return count;
    }

    FormRenderer renderer;
    RecordingCanvas canvas;
};

} // namespace

TEST(HighContrastPainting, EveryPartTakesThePalettesColourInPlaceOfTheDesigns) {
    for (const int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        const HighContrastWindow window(dpi, Distinct);
        const RecordingCanvas& canvas = window.canvas;
        const int border = scaledPixels(SunkenBorderWidth, dpi);
        const PixelRect notes = window.rect(u"ScrittaNoteGenerali");
        const PixelRect frame = window.rect(u"Frame2");
        const PixelRect button = window.rect(u"TastoChiudi");

        // The window, the light boxes and the frames: the background.
        EXPECT_EQ(show(canvas.pixel(2, canvas.height() - 2)), show(Distinct.background));
        EXPECT_EQ(show(canvas.pixel(notes.x + border + 1, notes.bottom() - border - 2)),
                  show(Distinct.background));
        EXPECT_EQ(show(canvas.pixel(frame.x + frame.width / 2, frame.bottom() - 2 * border - 2)),
                  show(Distinct.background));
        // The sunken border: shadow and dark shadow on the top, highlight and light at the
        // bottom.
        EXPECT_EQ(show(canvas.pixel(notes.x + notes.width / 2, notes.y)), show(Distinct.shadow));
        EXPECT_EQ(show(canvas.pixel(notes.x + notes.width / 2, notes.y + border - 1)),
                  show(Distinct.darkShadow));
        EXPECT_EQ(show(canvas.pixel(notes.x + notes.width / 2, notes.bottom() - 1)),
                  show(Distinct.highlight));
        EXPECT_EQ(show(canvas.pixel(notes.x + notes.width / 2, notes.bottom() - border)),
                  show(Distinct.light));
        // The frame's etched line: shadow, then highlight.
        EXPECT_EQ(show(canvas.pixel(frame.x + frame.width / 2, frame.y)), show(Distinct.shadow));
        EXPECT_EQ(show(canvas.pixel(frame.x + frame.width / 2, frame.y + border - 1)),
                  show(Distinct.highlight));
        // The button: raised edge, its face, its caption and focus mark in its text colour.
        EXPECT_EQ(show(canvas.pixel(button.x, button.y)), show(Distinct.highlight));
        EXPECT_EQ(show(canvas.pixel(button.right() - 1, button.bottom() - 1)),
                  show(Distinct.darkShadow));
        const int inset = scaledPixels(FocusMarkInset, dpi);
        EXPECT_EQ(show(canvas.pixel(button.x + inset, button.y + inset)),
                  show(Distinct.buttonText));
        // Just inside the focus mark, halfway down its left side: the face.
        const int dot = scaledPixels(FocusMarkWidth, dpi);
        EXPECT_EQ(show(canvas.pixel(button.x + inset + dot, button.y + button.height / 2)),
                  show(Distinct.buttonFace));

        // Every run of text, the blue banner and the red title among them, in the palette's.
        std::set<std::string> textColours;
        for (const auto& op : canvas.texts()) {
            textColours.insert(show(op.colour));
        }
        EXPECT_EQ(textColours,
                  (std::set<std::string>{show(Distinct.text), show(Distinct.buttonText)}));

        // No pixel anywhere in a colour of the design's look.
        const auto all = window.coloursIn({0, 0, canvas.width(), canvas.height()});
        for (const Rgb design :
             {Rgb{192, 192, 192}, Rgb{224, 224, 224}, Rgb{180, 180, 180}, Rgb{128, 128, 128},
              Rgb{64, 64, 64}, Rgb{223, 223, 223}, Rgb{0, 0, 255}, Rgb{192, 0, 0}, Black}) {
            EXPECT_EQ(all.count(show(design)), 0u) << show(design);
        }
    }
}

TEST(HighContrastPainting, ThePicturesKeepTheirColours) {
    int logoRequests = 0;
    const Image logo{1, 1, {0xff0a141e}};
    const FormRenderer renderer(
        QuadroBasePravel, 96,
        [&](ImageId id, int, int) -> const Image* {
            logoRequests += id == ImageId::Logo;
            return id == ImageId::Logo ? &logo : nullptr;
        },
        darkOnLightPalette());
    RecordingCanvas canvas(renderer.clientWidth(), renderer.clientHeight());
    renderer.paint(canvas, {});
    EXPECT_EQ(logoRequests, 1);
    ASSERT_EQ(canvas.images().size(), 1u);
    const PixelRect inner = canvas.images()[0].rect;
    EXPECT_EQ(show(canvas.pixel(inner.x, inner.y)), show(Rgb{10, 20, 30}));
}

TEST(HighContrastPainting, APaletteTooFaintIsPaintedReadable) {
    const Palette faint{.text = {100, 100, 100},
                        .background = {120, 120, 120},
                        .buttonFace = {120, 120, 120},
                        .buttonText = {130, 130, 130},
                        .highlight = {255, 255, 255},
                        .light = {200, 200, 200},
                        .shadow = {120, 120, 120},
                        .darkShadow = {110, 110, 110}};
    const HighContrastWindow window(96, faint);
    ASSERT_TRUE(window.renderer.colours().palette());
    const Palette painted = *window.renderer.colours().palette();
    EXPECT_EQ(painted, readable(faint));
    for (const auto& op : window.canvas.texts()) {
        SCOPED_TRACE(toUtf8(op.text));
        const Rgb under = op.text == u"E S C I" ? painted.buttonFace : painted.background;
        EXPECT_GE(contrastRatio(op.colour, under), MinimumTextContrast);
    }
    EXPECT_EQ(show(window.canvas.pixel(2, window.canvas.height() - 2)), show(painted.background));
}

TEST(HighContrastPainting, WithoutAPaletteTheDesignsColoursStay) {
    const FormRenderer renderer(QuadroBasePravel, 96);
    EXPECT_FALSE(renderer.colours().highContrast());
    RecordingCanvas canvas(renderer.clientWidth(), renderer.clientHeight());
    renderer.paint(canvas, {});
    std::set<std::string> textColours;
    for (const auto& op : canvas.texts()) {
        textColours.insert(show(op.colour));
    }
    EXPECT_EQ(textColours,
              (std::set<std::string>{show(Black), show(Rgb{0, 0, 255}), show(Rgb{192, 0, 0})}));
    EXPECT_EQ(show(canvas.pixel(2, canvas.height() - 2)), show(Rgb{192, 192, 192}));
}
