#include "platform/drawing/renderer.h"
#include "platform/drawing/text_layout.h"
#include "platform/testing/recording_canvas.h"
#include "platform/testing/scripted_backend.h"
#include "ui/QuadroBasePravel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <vector>

using namespace platform;
using platform::testing::CanvasOperation;
using platform::testing::RecordingCanvas;

namespace {

constexpr Rgb Black{0, 0, 0};
constexpr Rgb White{255, 255, 255};
constexpr Rgb Grey{192, 192, 192};
constexpr Rgb LightGrey{224, 224, 224};
constexpr Rgb Shadow{128, 128, 128};
constexpr Rgb DarkShadow{64, 64, 64};
constexpr Rgb Light{223, 223, 223};
constexpr Rgb ButtonFace{180, 180, 180};
constexpr Rgb LogoColour{10, 20, 30};
constexpr Rgb IconColour{200, 0, 100};

std::string show(Rgb c) {
    return "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
           std::to_string(c.blue) + ")";
}

std::string show(TextView text) {
    return toUtf8(text);
}

std::uint32_t argb(Rgb c, std::uint32_t alpha = 255) {
    return (alpha << 24) | (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

// The pictures as the back ends give them, at whatever size the renderer asks: a plain logo and
// a button icon whose top-left pixel is transparent. Remembers what the renderer asked for.
struct TestImages {
    std::map<std::string, Image> made; // a node stays where it is
    std::vector<std::string> requests;

    static std::string key(ImageId id, int width, int height) {
        return std::to_string(static_cast<int>(id)) + ":" + std::to_string(width) + "x" +
               std::to_string(height);
    }

    ImageSource source() {
        return [this](ImageId id, int width, int height) -> const Image* {
            const std::string asked = key(id, width, height);
            requests.push_back(asked);
            if ((id != ImageId::Logo && id != ImageId::ButtonIcon) || width <= 0 || height <= 0) {
                return nullptr;
            }
            const Rgb colour = id == ImageId::Logo ? LogoColour : IconColour;
            Image image{
                width, height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), argb(colour))};
            if (id == ImageId::ButtonIcon) {
                image.pixels[0] = argb(White, 0);
            }
            return &(made[asked] = std::move(image));
        };
    }
};

// The DPIs the window is tried at: below 96, 96 itself, and the usual scales up to three times.
constexpr int Dpis[] = {72, 96, 120, 144, 192, 288};

// The main window painted once on a recording canvas.
struct PaintedWindow {
    explicit PaintedWindow(int dpi = 96, int glyphWidthPerMille = 400, RenderState state = {})
        : renderer(QuadroBasePravel, dpi, images.source()),
          canvas(renderer.clientWidth(), renderer.clientHeight(), glyphWidthPerMille) {
        renderer.paint(canvas, state);
    }

    int control(TextView name, std::int16_t index = NoIndex) const {
        const int position = renderer.find(name, index);
        EXPECT_GE(position, 0) << show(name);
        return position;
    }
    PixelRect rect(TextView name, std::int16_t index = NoIndex) const {
        return renderer.controlRect(control(name, index));
    }

    TestImages images;
    FormRenderer renderer;
    RecordingCanvas canvas;
};

// A small window of our own, for the rules that the real one does not show on its own.
// Fixture fonts are 7.5 points: 10 pixels at 96 DPI, a line 10 pixels high.
constexpr FontSpec SmallFont{u"Sans", 75000, 400, false};

ControlDescription label(TwipsRect rect, TextView caption,
                         std::optional<Rgb> background = std::nullopt,
                         Alignment alignment = Alignment::Left, TextView container = {}) {
    ControlDescription control;
    control.name = u"Etichetta";
    control.kind = ControlKind::Label;
    control.container = container;
    control.rect = rect;
    control.caption = caption;
    control.font = SmallFont;
    control.background = background;
    control.textColour = Black;
    control.alignment = alignment;
    return control;
}

ControlDescription frame(TwipsRect rect, Rgb background) {
    ControlDescription control;
    control.name = u"Cornice";
    control.kind = ControlKind::Frame;
    control.rect = rect;
    control.font = SmallFont;
    control.background = background;
    return control;
}

struct SmallWindow {
    // 200 x 100 pixels at 96 DPI.
    explicit SmallWindow(std::vector<ControlDescription> list) : controls(std::move(list)) {
        form.name = u"Prova";
        form.background = Grey;
        form.clientWidth = 3000;
        form.clientHeight = 1500;
        form.controls = controls;
    }

    RecordingCanvas paint(int dpi = 96, const RenderState& state = {}) {
        const FormRenderer renderer(form, dpi);
        RecordingCanvas canvas(renderer.clientWidth(), renderer.clientHeight());
        renderer.paint(canvas, state);
        return canvas;
    }

    std::vector<ControlDescription> controls;
    FormDescription form;
};

std::vector<Text> textsDrawn(const RecordingCanvas& canvas) {
    std::vector<Text> result;
    for (const CanvasOperation& op : canvas.texts()) {
        result.push_back(op.text);
    }
    return result;
}

bool inside(const PixelRect& inner, const PixelRect& outer) {
    return inner.empty() || intersect(inner, outer) == inner;
}

} // namespace

// --- Twips, points and pixels -----------------------------------------------------------------

TEST(RendererUnits, TwipsBecomePixelsRoundedToTheNearest) {
    struct Case {
        int twips;
        int dpi;
        int pixels;
    };
    const Case cases[] = {
        {15, 96, 1},       {11070, 96, 738}, {8175, 96, 545},  {11070, 144, 1107}, {8175, 144, 818},
        {11070, 120, 923}, {8175, 120, 681}, {7, 96, 0},       {8, 96, 1},         {-15, 96, -1},
        {-7, 96, 0},       {-8, 96, -1},     {-1005, 96, -67}, {0, 144, 0},        {1440, 72, 72},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(twipsToPixels(c.twips, c.dpi), c.pixels)
            << c.twips << " twips at " << c.dpi << " DPI";
    }
}

TEST(RendererUnits, FontSizesFollowTheirPoints) {
    struct Case {
        std::int32_t pointsTimes10000;
        int dpi;
        int pixels;
    };
    const Case cases[] = {
        {15000, 96, 2},   {112500, 96, 15}, {127500, 96, 17},  {150000, 96, 20},  {180000, 96, 24},
        {195000, 96, 26}, {360000, 96, 48}, {112500, 144, 23}, {360000, 144, 72}, {127500, 120, 21},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fontPixelSize(FontSpec{u"X", c.pointsTimes10000, 400, false}, c.dpi), c.pixels)
            << c.pointsTimes10000 << " at " << c.dpi;
    }
}

TEST(RendererGeometry, ClientAreaAtEachDpi) {
    struct Case {
        int dpi;
        int width;
        int height;
    };
    for (const Case c : {Case{96, 738, 545}, Case{144, 1107, 818}, Case{120, 923, 681}}) {
        const FormRenderer renderer(QuadroBasePravel, c.dpi);
        EXPECT_EQ(renderer.clientWidth(), c.width) << c.dpi;
        EXPECT_EQ(renderer.clientHeight(), c.height) << c.dpi;
    }
}

TEST(RendererGeometry, EdgesComeFromAbsoluteTwipsSoNeighboursStayConsistent) {
    const PaintedWindow window;
    // Frame2 ends 15 twips right of Frame1's start: one pixel of overlap.
    EXPECT_EQ(window.rect(u"Frame2").right(), 509);
    EXPECT_EQ(window.rect(u"Frame1").x, 508);
    // Label3's bottom lies one pixel below Label1's top.
    EXPECT_EQ(window.rect(u"Label3").bottom(), 249);
    EXPECT_EQ(window.rect(u"Label1").y, 248);
    // A child's twips count from its frame's outer corner: Label14 at 7620+60, 870+75.
    EXPECT_EQ(window.rect(u"Label14"), (PixelRect{512, 63, 215, 21}));
    // The logo's box is its 224x96 picture plus two pixels on each side.
    EXPECT_EQ(window.rect(u"LogoKOVG"), (PixelRect{10, 66, 228, 100}));
    EXPECT_EQ(window.rect(u"TastoChiudi"), (PixelRect{316, 465, 100, 61}));
}

// A child names its frame, and a table whose names find no earlier frame does not compile.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
constexpr ControlDescription Cornice{.name = u"Cornice", .kind = ControlKind::Frame};
constexpr ControlDescription NellaCornice{.name = u"Dentro", .container = u"Cornice"};
constexpr ControlDescription SullaFinestra{.name = u"Fuori"};
constexpr ControlDescription EtichettaDiNomeCornice{.name = u"Cornice"};
constexpr std::array FrameThenChild{SullaFinestra, Cornice, NellaCornice};
static_assert(containersAreFrames(FrameThenChild));
static_assert(containerOf(FrameThenChild, 0) == NoContainer);
static_assert(containerOf(FrameThenChild, 2) == 1);
constexpr std::array ChildBeforeItsFrame{NellaCornice, Cornice};
static_assert(!containersAreFrames(ChildBeforeItsFrame));
constexpr std::array NoSuchFrame{SullaFinestra, NellaCornice};
static_assert(!containersAreFrames(NoSuchFrame));
constexpr std::array ALabelIsNoFrame{EtichettaDiNomeCornice, NellaCornice};
static_assert(!containersAreFrames(ALabelIsNoFrame));
#pragma GCC diagnostic pop

TEST(RendererGeometry, FindsControlsByNameAndIndex) {
    const FormRenderer renderer(QuadroBasePravel, 96);
    EXPECT_EQ(renderer.find(u"Frame1"), 0);
    EXPECT_EQ(renderer.find(u"TastoChiudi"), 6);
    EXPECT_EQ(renderer.find(u"ScrittaKOVGroup", 101), 17);
    EXPECT_EQ(renderer.find(u"ScrittaKOVGroup", 103), 21);
    EXPECT_EQ(renderer.find(u"ScrittaKOVGroup", 102), 22);
    EXPECT_EQ(renderer.find(u"ScrittaKOVGroup"), -1);
    EXPECT_EQ(renderer.find(u"Label1", 101), -1);
    EXPECT_EQ(renderer.find(u"Nessuno"), -1);
}

TEST(RendererGeometry, OnlyTheButtonIsHit) {
    const FormRenderer renderer(QuadroBasePravel, 96);
    const int button = renderer.find(u"TastoChiudi");
    const PixelRect rect = renderer.controlRect(button);
    EXPECT_EQ(renderer.buttonAt(rect.x, rect.y), button);
    EXPECT_EQ(renderer.buttonAt(rect.x + rect.width / 2, rect.y + rect.height / 2), button);
    EXPECT_EQ(renderer.buttonAt(rect.right() - 1, rect.bottom() - 1), button);
    EXPECT_EQ(renderer.buttonAt(rect.right(), rect.y), -1);
    EXPECT_EQ(renderer.buttonAt(rect.x - 1, rect.y), -1);
    EXPECT_EQ(renderer.buttonAt(rect.x, rect.bottom()), -1);
    EXPECT_EQ(renderer.buttonAt(100, 100), -1); // on Frame2
    EXPECT_EQ(renderer.buttonAt(-5, -5), -1);
}

// --- Clipping ---------------------------------------------------------------------------------

TEST(RendererClipping, NothingIsDrawnOutsideTheClientArea) {
    for (const int dpi : {96, 144}) {
        const PaintedWindow window(dpi);
        const PixelRect client{0, 0, window.renderer.clientWidth(), window.renderer.clientHeight()};
        ASSERT_FALSE(window.canvas.operations().empty());
        const CanvasOperation& first = window.canvas.operations().front();
        EXPECT_EQ(first.kind, CanvasOperation::Kind::Fill);
        EXPECT_EQ(first.rect, client);
        EXPECT_EQ(first.colour, Grey);
        for (const CanvasOperation& op : window.canvas.operations()) {
            EXPECT_TRUE(inside(op.clip, client))
                << dpi << ": clip " << op.clip.x << "," << op.clip.y;
        }
    }
}

TEST(RendererClipping, LabelsReachingPastTheirFrameAreCutAtItsRightEdge) {
    struct Case {
        const char16_t* label;
        const char16_t* frame;
    };
    const Case cases[] = {{u"Label5", u"Frame2"},
                          {u"Label6", u"Frame2"},
                          {u"Label7", u"Frame2"},
                          {u"Label15", u"Frame1"},
                          {u"Label16", u"Frame1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.label));
        const FormRenderer plain(QuadroBasePravel, 96);
        const ControlDescription& description =
            QuadroBasePravel.controls[static_cast<std::size_t>(plain.find(c.label))];
        const PixelRect labelRect = plain.controlRect(plain.find(c.label));
        const PixelRect frameRect = plain.controlRect(plain.find(c.frame));
        ASSERT_GT(labelRect.right(), frameRect.right());
        EXPECT_EQ(plain.visibleRect(plain.find(c.label)), intersect(labelRect, frameRect));

        // Glyphs as wide as they can be with the caption still on one line of the label, so
        // that it runs past the frame's edge.
        const int glyph = labelRect.width / static_cast<int>(description.caption.size());
        const int perMille = (glyph * 1000 + 16) / 17;
        const PaintedWindow window(96, perMille);
        const auto runs = window.canvas.textsOf(description.caption);
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_GT(runs[0].rect.right(), frameRect.right());
        EXPECT_EQ(runs[0].clip, intersect(labelRect, frameRect));
        EXPECT_EQ(runs[0].clip.right(), frameRect.right());
        // The column just past the frame keeps what is under it there.
        for (int y = runs[0].rect.y; y < runs[0].rect.bottom(); ++y) {
            EXPECT_NE(window.canvas.pixel(frameRect.right(), y), Black) << "row " << y;
        }
    }
}

TEST(RendererClipping, BannerMemberAboveTheClientAreaIsCutAtTheTop) {
    const PaintedWindow window;
    const int member = window.control(u"ScrittaKOVGroup", 103);
    EXPECT_EQ(window.renderer.controlRect(member), (PixelRect{70, -1, 598, 66}));
    EXPECT_EQ(window.renderer.visibleRect(member), (PixelRect{70, 0, 598, 65}));
    // Members 101 and 103 share their caption; 103 is the black one.
    std::vector<CanvasOperation> black;
    for (const CanvasOperation& op : window.canvas.textsOf(u"K O V   G R O U P")) {
        if (op.colour == Black) {
            black.push_back(op);
        }
    }
    ASSERT_EQ(black.size(), 1u);
    EXPECT_EQ(black[0].rect.y, -1); // laid out from the label's own top...
    EXPECT_EQ(black[0].clip.y, 0);  // ...and cut at the client area's edge
    EXPECT_EQ(black[0].fontFamily, u"Elephant");
    EXPECT_EQ(black[0].fontPixelSize, 48);
    EXPECT_EQ(black[0].fontWeight, 700);
    EXPECT_TRUE(black[0].fontItalic);
}

// --- Borders ----------------------------------------------------------------------------------

TEST(RendererUnits, LengthsOfTheLookScaleRoundedAndNeverBelowOnePixel) {
    struct Case {
        int pixelsAt96;
        int dpi;
        int pixels;
    };
    const Case cases[] = {
        {2, 96, 2},   {2, 72, 2},    {2, 120, 3},   {2, 144, 3},   {2, 192, 4},   {2, 288, 6},
        {1, 72, 1},   {1, 120, 1},   {1, 144, 2},   {1, 48, 1},    {4, 72, 3},    {4, 120, 5},
        {32, 72, 24}, {32, 120, 40}, {32, 144, 48}, {32, 192, 64}, {32, 288, 96}, {32, 96, 32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scaledPixels(c.pixelsAt96, c.dpi), c.pixels)
            << c.pixelsAt96 << " pixels at " << c.dpi << " DPI";
    }
}

TEST(RendererBorders, SingleBordersAreSunkenEdgesInsideTheRectangleScaledWithTheDpi) {
    struct Case {
        const char16_t* name;
        Rgb inside;
    };
    for (const int dpi : Dpis) {
        const PaintedWindow window(dpi);
        // Two pixels at 96 DPI: the outer ring in shadow and white, the inner one in dark shadow
        // and light, each its share of the scaled width.
        const int width = scaledPixels(SunkenBorderWidth, dpi);
        const int outer = (width + 1) / 2;
        for (const Case& c : {Case{u"Label1", LightGrey}, Case{u"ScrittaNoteGenerali", LightGrey},
                              Case{u"Label14", Grey}, Case{u"LogoKOVG", LogoColour}}) {
            SCOPED_TRACE(show(c.name) + " at " + std::to_string(dpi));
            const PixelRect r = window.rect(c.name);
            const auto at = [&](int x, int y) { return show(window.canvas.pixel(x, y)); };
            for (int ring = 0; ring < width; ++ring) {
                SCOPED_TRACE("ring " + std::to_string(ring));
                const bool inOuter = ring < outer;
                const int x = r.x + ring;
                const int y = r.y + ring;
                const int right = r.right() - 1 - ring;
                const int bottom = r.bottom() - 1 - ring;
                EXPECT_EQ(at(x, y), show(inOuter ? Shadow : DarkShadow));
                EXPECT_EQ(at(r.x + r.width / 2, y), show(inOuter ? Shadow : DarkShadow));
                EXPECT_EQ(at(x, r.y + r.height / 2), show(inOuter ? Shadow : DarkShadow));
                EXPECT_EQ(at(right, bottom), show(inOuter ? White : Light));
                EXPECT_EQ(at(right, r.y + r.height / 2), show(inOuter ? White : Light));
                EXPECT_EQ(at(r.x + r.width / 2, bottom), show(inOuter ? White : Light));
            }
            EXPECT_EQ(at(r.x + width, r.y + width), show(c.inside));
            EXPECT_EQ(at(r.right() - 1 - width, r.bottom() - 1 - width), show(c.inside));
        }
    }
}

TEST(RendererBorders, TextIsLaidOutInsideTheBorder) {
    const PaintedWindow window;
    const PixelRect label1 = window.rect(u"Label1");
    const auto runs = window.canvas.textsOf(u"N O T E   G E N E R A L I");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].rect.y, label1.y + 2);
    EXPECT_EQ(runs[0].clip,
              (PixelRect{label1.x + 2, label1.y + 2, label1.width - 4, label1.height - 4}));
    // Centred in the width inside the border: 25 glyphs.
    EXPECT_EQ(runs[0].rect.x,
              label1.x + 2 + (label1.width - 4 - 25 * window.canvas.glyphWidth(24)) / 2);
}

TEST(RendererBorders, FramesHaveAnEtchedBorderAroundTheirWholeRectangle) {
    const PaintedWindow window;
    const auto at = [&](int x, int y) { return show(window.canvas.pixel(x, y)); };
    const PixelRect f1 = window.rect(u"Frame1");
    const PixelRect f2 = window.rect(u"Frame2");
    // Frame1: shadow ring, highlight ring one pixel in, then the face.
    EXPECT_EQ(at(f1.right() - 2, f1.bottom() - 2), show(Shadow));
    EXPECT_EQ(at(f1.right() - 1, f1.bottom() - 1), show(White));
    EXPECT_EQ(at(f1.right() - 2, f1.y + 40), show(Shadow));
    EXPECT_EQ(at(f1.right() - 1, f1.y + 40), show(White));
    EXPECT_EQ(at(f1.right() - 3, f1.y + 40), show(Grey));
    // No gap in the top line: it runs the whole width.
    for (int x = f1.x + 1; x < f1.right() - 1; ++x) {
        ASSERT_EQ(at(x, f1.y), show(Shadow)) << x;
    }
    for (int x = f1.x + 2; x < f1.right() - 2; ++x) {
        ASSERT_EQ(at(x, f1.y + 1), show(White)) << x;
    }
    // Frame2 is painted after Frame1: its highlight covers the overlapping column.
    EXPECT_EQ(at(f2.x, f2.y), show(Shadow));
    EXPECT_EQ(at(f2.x + 1, f2.y + 1), show(White));
    EXPECT_EQ(at(f2.x + 2, f2.y + 2), show(Grey));
    EXPECT_EQ(at(f2.x, f2.bottom() - 2), show(Shadow));
    EXPECT_EQ(at(f2.x, f2.bottom() - 1), show(Grey)); // the window under the frame's corner
    EXPECT_EQ(at(f2.right() - 1, f2.y + 40), show(White));
    EXPECT_EQ(at(f1.x, f1.y + 40), show(White));
    EXPECT_EQ(at(f2.right() - 2, f2.y + 40), show(Shadow));
}

TEST(RendererBorders, AFramesEtchedLineIsTwoPixelsScaledWithTheDpi) {
    for (const int dpi : Dpis) {
        SCOPED_TRACE(dpi);
        const PaintedWindow window(dpi);
        const auto at = [&](int x, int y) { return show(window.canvas.pixel(x, y)); };
        // Frame2's right edge lies over Frame1's left one: Frame2's left and Frame1's right.
        const PixelRect f1 = window.rect(u"Frame1");
        const PixelRect f2 = window.rect(u"Frame2");
        const int width = scaledPixels(FrameLineWidth, dpi);
        const int shadow = (width + 1) / 2;
        const int middle = f2.x + f2.width / 2;
        const int row = f2.y + f2.height / 2;
        // Down from the top edge and in from the left: shadow, highlight, the face.
        for (int i = 0; i < width; ++i) {
            const std::string colour = show(i < shadow ? Shadow : White);
            EXPECT_EQ(at(middle, f2.y + i), colour) << "top, row " << i;
            EXPECT_EQ(at(f2.x + i, row), colour) << "left, column " << i;
        }
        EXPECT_EQ(at(middle, f2.y + width), show(Grey));
        EXPECT_EQ(at(f2.x + width, row), show(Grey));
        // Up from the bottom edge and in from the right: the highlight outside the shadow.
        for (int i = 0; i < width; ++i) {
            const std::string colour = show(i < width - shadow ? White : Shadow);
            EXPECT_EQ(at(middle, f2.bottom() - 1 - i), colour) << "bottom, row " << i;
            EXPECT_EQ(at(f1.right() - 1 - i, row), colour) << "right, column " << i;
        }
        EXPECT_EQ(at(middle, f2.bottom() - 1 - width), show(Grey));
        EXPECT_EQ(at(f1.right() - 1 - width, row), show(Grey));
    }
}

// --- Stacking ---------------------------------------------------------------------------------

TEST(RendererStacking, FramesAndTheButtonArePaintedOverTheWindowsLabels) {
    const PaintedWindow window;
    const FormRenderer& renderer = window.renderer;
    const std::vector<int> expected = {17, 18, 19, 20, 21, 22, // the window's labels
                                       0,  1,  2,  3,  4,  5,  // Frame1 and its labels
                                       6,                      // the button
                                       7,  8,  9,  10, 11, 12,
                                       13, 14, 15, 16}; // Frame2, logo, labels
    EXPECT_EQ(renderer.paintingOrder(), expected);

    const int frame1Fill = window.canvas.firstIndexOfFill(window.rect(u"Frame1"), Grey);
    const int frame2Fill = window.canvas.firstIndexOfFill(window.rect(u"Frame2"), Grey);
    const int buttonFill = window.canvas.firstIndexOfFill(window.rect(u"TastoChiudi"), ButtonFace);
    ASSERT_GE(frame1Fill, 0);
    ASSERT_GE(frame2Fill, 0);
    ASSERT_GE(buttonFill, 0);
    for (const TextView banner : {TextView(u"K O V   G R O U P"), TextView(u"K O V   G R O U P "),
                                  TextView(u"Pravelon (Installatore Universale di Risorse)")}) {
        const int text = window.canvas.firstIndexOf(banner);
        ASSERT_GE(text, 0) << show(banner);
        EXPECT_LT(text, frame1Fill);
        EXPECT_LT(text, frame2Fill);
        EXPECT_LT(text, buttonFill);
    }
    // The children come after their frame, so the frame's face does not hide them.
    EXPECT_GT(window.canvas.firstIndexOf(u"E-MAIL:"), frame1Fill);
    EXPECT_GT(window.canvas.firstIndexOf(u"Gruppo"), frame2Fill);
}

TEST(RendererStacking, LabelsOfOneSurfaceStackInStoredOrder) {
    // Label3 reaches one pixel into Label1 and comes after it: with glyphs wide enough to wrap
    // its caption onto a second line, that line is drawn over Label1's top border.
    const PaintedWindow window(96, 500);
    const PixelRect label1 = window.rect(u"Label1");
    const PixelRect label3 = window.rect(u"Label3");
    ASSERT_EQ(label3.bottom(), label1.y + 1);
    EXPECT_EQ(window.canvas.pixel(label1.x + label1.width / 2, label1.y), (Rgb{192, 0, 0}));
    EXPECT_EQ(window.canvas.pixel(label1.x + label1.width / 2, label1.y + 1), DarkShadow);
    EXPECT_EQ(window.canvas.pixel(label1.x, label1.y), Shadow);
}

TEST(RendererStacking, AFrameCoversTheTransparentLabelUnderItAndTheRestShowsThrough) {
    // A label of the window whose text runs under a frame drawn after it.
    SmallWindow small({frame({1500, 0, 1500, 1500}, LightGrey),
                       label({0, 0, 3000, 300}, u"AAAA AAAAAAAAAAAAAAAAAAAAAAAAA")});
    const RecordingCanvas canvas = small.paint();
    ASSERT_EQ(textsDrawn(canvas).size(), 1u);
    EXPECT_EQ(canvas.pixel(2, 2), Black);       // a glyph of the label
    EXPECT_EQ(canvas.pixel(22, 2), Grey);       // its blank: the window shows through
    EXPECT_EQ(canvas.pixel(140, 5), LightGrey); // under the frame, whose face covers the text
    EXPECT_EQ(canvas.pixel(2, 15), Grey);       // below the text
}

TEST(RendererStacking, AnOpaqueLabelFillsItsRectangleBeforeItsText) {
    SmallWindow small(
        {label({0, 0, 1500, 300}, u"A A", LightGrey), label({750, 0, 1500, 600}, u"B  B")});
    const RecordingCanvas canvas = small.paint();
    EXPECT_EQ(canvas.pixel(2, 2), Black);
    EXPECT_EQ(canvas.pixel(7, 2), LightGrey);   // the opaque label's blank
    EXPECT_EQ(canvas.pixel(95, 15), LightGrey); // its face below its text
    EXPECT_EQ(canvas.pixel(57, 2), LightGrey);  // the transparent label's blank over the opaque one
    EXPECT_EQ(canvas.pixel(52, 2), Black);      // its glyph
    EXPECT_EQ(canvas.pixel(120, 2), Grey);      // past the opaque label: the window
    EXPECT_EQ(canvas.pixel(66, 2), Black);
}

// --- Text layout ------------------------------------------------------------------------------

TEST(TextLayout, BreaksLinesAsTheLabelRulesSay) {
    struct Case {
        const char* what;
        const char16_t* text;
        int widthInGlyphs;
        std::vector<Text> lines;
    };
    const Case cases[] = {
        {"fits", u"alpha beta", 10, {u"alpha beta"}},
        {"breaks at the last blank that fits", u"alpha beta gamma", 10, {u"alpha beta", u"gamma"}},
        {"the blank just past the width still breaks there",
         u"hello world",
         5,
         {u"hello", u"world"}},
        {"breaks before a word that does not fit", u"hello world", 10, {u"hello", u"world"}},
        {"a blank run at the break is dropped", u"one   two", 5, {u"one", u"two"}},
        {"a word wider than the line breaks at the first glyph that does not fit",
         u"abcdefghijklmno",
         10,
         {u"abcdefghij", u"klmno"}},
        {"a long word after a short one",
         u"ab cdefghijklmnop",
         6,
         {u"ab", u"cdefgh", u"ijklmn", u"op"}},
        {"a carriage return starts a line", u"ab\rcd", 10, {u"ab", u"cd"}},
        {"an empty line keeps its place", u"ab\r\rcd", 10, {u"ab", u"", u"cd"}},
        {"CR LF is one break", u"ab\r\ncd", 10, {u"ab", u"cd"}},
        {"a trailing carriage return ends with an empty line", u"ab\r", 10, {u"ab", u""}},
        {"trailing blanks stay and do not make a line wrap",
         u"abcdefghij  ",
         10,
         {u"abcdefghij  "}},
        {"leading blanks stay", u"  ab", 10, {u"  ab"}},
        {"leading blanks are not a place to break", u"   abcdefgh", 6, {u"   abc", u"defgh"}},
        {"each paragraph wraps on its own", u"aa bb cc\rdd ee", 5, {u"aa bb", u"cc", u"dd ee"}},
        {"empty text has no lines", u"", 10, {}},
        {"a box narrower than nothing gives each glyph and each empty line a line of its own",
         u"A\r\rBC",
         -1,
         {u"A", u"", u"B", u"C"}},
    };
    RecordingCanvas canvas(1, 1);
    const FontRequest font{u"Sans", 10, 400, false};
    const int glyph = canvas.glyphWidth(10);
    for (const Case& c : cases) {
        std::vector<Text> lines;
        int expectedTop = 0;
        for (const TextLine& line :
             layoutText(canvas, font, c.text, c.widthInGlyphs * glyph, Alignment::Left)) {
            lines.push_back(line.text);
            EXPECT_EQ(line.top, expectedTop) << c.what;
            EXPECT_EQ(line.x, 0) << c.what;
            expectedTop += 10;
        }
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST(TextLayout, AlignsEachLineInTheWidth) {
    struct Case {
        Alignment alignment;
        const char16_t* text;
        std::vector<int> xs;
    };
    // 5-pixel glyphs in a 50-pixel box.
    const Case cases[] = {
        {Alignment::Left, u"abcd\rab", {0, 0}},       {Alignment::Right, u"abcd\rab", {30, 40}},
        {Alignment::Centre, u"abcd\rab", {15, 20}},   {Alignment::Centre, u"abc", {17}},
        {Alignment::Centre, u"abc ", {15}}, // the trailing blank moves it half a blank left
        {Alignment::Right, u"abcdefgh ij", {10, 40}}, {Alignment::Centre, u"abcdefghij  ", {-5}},
    };
    RecordingCanvas canvas(1, 1);
    const FontRequest font{u"Sans", 10, 400, false};
    for (const Case& c : cases) {
        std::vector<int> xs;
        for (const TextLine& line : layoutText(canvas, font, c.text, 50, c.alignment)) {
            xs.push_back(line.x);
            EXPECT_EQ(line.width, static_cast<int>(line.text.size()) * 5);
        }
        EXPECT_EQ(xs, c.xs) << show(c.text);
    }
}

TEST(TextLayout, ANarrowLabelWrapsAndCutsWhatFallsBelowIt) {
    // 50 x 25 pixels: ten glyphs a line, two whole lines and part of a third.
    SmallWindow small({label({300, 150, 750, 375}, u"uno due tre quattro cinque sei sette")});
    const RecordingCanvas canvas = small.paint();
    const auto runs = canvas.texts();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, u"uno due");
    EXPECT_EQ(runs[1].text, u"tre");
    EXPECT_EQ(runs[2].text, u"quattro");
    const PixelRect box{20, 10, 50, 25};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].rect.x, 20);
        EXPECT_EQ(runs[i].rect.y, 10 + 10 * static_cast<int>(i));
        EXPECT_EQ(runs[i].clip, box);
    }
    // The third line is cut at the label's bottom edge.
    EXPECT_EQ(canvas.pixel(21, 34), Black);
    EXPECT_EQ(canvas.pixel(21, 35), Grey);
}

TEST(TextLayout, ALineWiderThanItsLabelIsCutAtItsEdge) {
    // Centred, with trailing blanks that let it overhang the label on both sides.
    SmallWindow small(
        {label({300, 150, 750, 375}, u"abcdefghij      ", std::nullopt, Alignment::Centre)});
    const RecordingCanvas canvas = small.paint();
    const auto runs = canvas.texts();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].rect.x, 5);
    EXPECT_EQ(runs[0].clip, (PixelRect{20, 10, 50, 25}));
    EXPECT_EQ(canvas.pixel(19, 12), Grey);
    EXPECT_EQ(canvas.pixel(20, 12), Black);
    EXPECT_EQ(canvas.pixel(54, 12), Black);
    EXPECT_EQ(canvas.pixel(55, 12), Grey);
}

TEST(TextLayout, BannerMemberWithATrailingBlankIsCentredHalfABlankLeft) {
    const PaintedWindow window;
    const PixelRect member101 = window.rect(u"ScrittaKOVGroup", 101);
    const PixelRect member102 = window.rect(u"ScrittaKOVGroup", 102);
    ASSERT_EQ(member101.width, member102.width);
    const auto blue = window.canvas.textsOf(u"K O V   G R O U P");
    const auto shifted = window.canvas.textsOf(u"K O V   G R O U P ");
    ASSERT_FALSE(blue.empty());
    ASSERT_EQ(shifted.size(), 1u);
    const int glyph = window.canvas.glyphWidth(48);
    EXPECT_EQ(blue[0].colour, (Rgb{0, 0, 255}));
    EXPECT_EQ(shifted[0].rect.width, 18 * glyph);
    EXPECT_EQ((blue[0].rect.x - member101.x) - (shifted[0].rect.x - member102.x), glyph / 2);
}

// --- The general notes ------------------------------------------------------------------------

namespace {

Text notesAfterActivation() {
    platform::testing::ScriptedBackend backend;
    Form_Activate();
    return backend.caption(u"ScrittaNoteGenerali").value_or(Text());
}

std::vector<Text> splitAtCarriageReturns(const Text& text) {
    std::vector<Text> lines(1);
    for (const char16_t unit : text) {
        if (unit == CarriageReturn) {
            lines.emplace_back();
        } else {
            lines.back() += unit;
        }
    }
    return lines;
}

} // namespace

TEST(RendererNotes, TheNotesBoxIsEmptyUntilActivation) {
    const PaintedWindow window;
    const PixelRect box = window.rect(u"ScrittaNoteGenerali");
    for (const CanvasOperation& op : window.canvas.texts()) {
        EXPECT_TRUE(intersect(op.clip, box).empty()) << show(op.text);
    }
    EXPECT_EQ(window.canvas.pixel(box.x + box.width / 2, box.y + box.height / 2), LightGrey);
}

TEST(RendererNotes, EightLinesOneUnderTheOtherWhenTheyFit) {
    const Text notes = notesAfterActivation();
    const std::vector<Text> expected = splitAtCarriageReturns(notes);
    ASSERT_EQ(expected.size(), 8u);
    for (const int dpi : Dpis) {
        SCOPED_TRACE(dpi);
        const FormRenderer layout(QuadroBasePravel, dpi);
        const int notesControl = layout.find(u"ScrittaNoteGenerali");
        RenderState state;
        state.captions[notesControl] = notes;
        // Glyphs of about a third of the em, near the real fonts' average.
        const PaintedWindow window(dpi, 350, state);
        const PixelRect box = window.renderer.controlRect(notesControl);
        const int border = scaledPixels(SunkenBorderWidth, dpi);
        const PixelRect inner{box.x + border, box.y + border, box.width - 2 * border,
                              box.height - 2 * border};
        const int lineHeight = fontPixelSize(
            QuadroBasePravel.controls[static_cast<std::size_t>(notesControl)].font, dpi);

        std::vector<CanvasOperation> runs;
        for (const CanvasOperation& op : window.canvas.texts()) {
            if (op.clip == inner) {
                runs.push_back(op);
            }
        }
        ASSERT_EQ(runs.size(), 8u);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, expected[i]);
            EXPECT_EQ(runs[i].rect.x, inner.x);
            EXPECT_EQ(runs[i].rect.y, inner.y + static_cast<int>(i) * lineHeight);
            EXPECT_LE(runs[i].rect.bottom(), inner.bottom()); // whole, not cut
            EXPECT_EQ(runs[i].fontPixelSize, lineHeight);
            EXPECT_EQ(runs[i].fontWeight, 700);
        }
    }
}

TEST(RendererNotes, WideGlyphsWrapTheNotesAndTheBoxCutsTheLinesBelowIt) {
    const Text notes = notesAfterActivation();
    const FormRenderer layout(QuadroBasePravel, 96);
    const int notesControl = layout.find(u"ScrittaNoteGenerali");
    RenderState state;
    state.captions[notesControl] = notes;
    const PaintedWindow window(96, 600, state); // 9-pixel glyphs: 60 a line
    const PixelRect box = window.renderer.controlRect(notesControl);
    const PixelRect inner{box.x + 2, box.y + 2, box.width - 4, box.height - 4};
    RecordingCanvas measuring(1, 1, 600);
    const auto lines = layoutText(measuring, window.renderer.font(notesControl), notes, inner.width,
                                  Alignment::Left);
    ASSERT_EQ(lines.size(), 13u);

    std::vector<CanvasOperation> runs;
    for (const CanvasOperation& op : window.canvas.texts()) {
        if (op.clip == inner) {
            runs.push_back(op);
        }
    }
    // 154 pixels hold the tops of eleven 15-pixel lines; the last two are not drawn.
    ASSERT_EQ(runs.size(), 11u);
    for (const CanvasOperation& run : runs) {
        EXPECT_LE(run.rect.width, inner.width) << show(run.text);
        EXPECT_LT(run.rect.y, inner.bottom());
    }
    EXPECT_GT(runs.back().rect.bottom(), inner.bottom());
}

// --- The picture ------------------------------------------------------------------------------

TEST(RendererPicture, TheLogoFillsItsBoxInsideTheBorder) {
    for (const int dpi : Dpis) {
        SCOPED_TRACE(dpi);
        const PaintedWindow window(dpi);
        const PixelRect box = window.rect(u"LogoKOVG");
        const int border = scaledPixels(SunkenBorderWidth, dpi);
        const PixelRect inner{box.x + border, box.y + border, box.width - 2 * border,
                              box.height - 2 * border};
        const auto images = window.canvas.images();
        ASSERT_EQ(images.size(), 2u); // the logo and the button's icon
        const CanvasOperation& logo = images[0].rect.x == inner.x ? images[0] : images[1];
        EXPECT_EQ(logo.rect, inner);
        EXPECT_EQ(logo.clip, inner);
        EXPECT_EQ(window.canvas.pixel(inner.x, inner.y), LogoColour);
        EXPECT_EQ(window.canvas.pixel(inner.right() - 1, inner.bottom() - 1), LogoColour);
        const std::string asked = TestImages::key(ImageId::Logo, inner.width, inner.height);
        EXPECT_NE(std::find(window.images.requests.begin(), window.images.requests.end(), asked),
                  window.images.requests.end())
            << asked;
    }
    // At 96 DPI the control is made to the picture: its 224 x 96 pixels and the border.
    const PaintedWindow at96;
    const PixelRect box = at96.rect(u"LogoKOVG");
    EXPECT_EQ(box.width, 224 + 4);
    EXPECT_EQ(box.height, 96 + 4);
}

TEST(RendererPicture, AMissingPictureLeavesTheBoxWithItsBorder) {
    const FormRenderer renderer(QuadroBasePravel, 96); // no image source
    RecordingCanvas canvas(renderer.clientWidth(), renderer.clientHeight());
    renderer.paint(canvas, {});
    EXPECT_TRUE(canvas.images().empty());
    const PixelRect box = renderer.controlRect(renderer.find(u"LogoKOVG"));
    EXPECT_EQ(canvas.pixel(box.x, box.y), Shadow);
    EXPECT_EQ(canvas.pixel(box.x + 50, box.y + 50), Grey); // the frame's face
}

// --- The button -------------------------------------------------------------------------------

namespace {

struct ButtonParts {
    CanvasOperation icon;
    CanvasOperation caption;
};

ButtonParts buttonParts(const PaintedWindow& window) {
    ButtonParts parts;
    const PixelRect button = window.rect(u"TastoChiudi");
    for (const CanvasOperation& op : window.canvas.images()) {
        if (inside(op.rect, button)) {
            parts.icon = op;
        }
    }
    const auto captions = window.canvas.textsOf(u"E S C I");
    EXPECT_EQ(captions.size(), 1u);
    if (!captions.empty()) {
        parts.caption = captions[0];
    }
    return parts;
}

} // namespace

TEST(RendererButton, FaceRaisedEdgeIconAboveTheCentredCaption) {
    for (const int dpi : Dpis) {
        SCOPED_TRACE(dpi);
        const PaintedWindow window(dpi);
        const PixelRect r = window.rect(u"TastoChiudi");
        const auto at = [&](int x, int y) { return show(window.canvas.pixel(x, y)); };
        const int edge = scaledPixels(ButtonEdgeWidth, dpi);
        const int outer = (edge + 1) / 2;
        for (int ring = 0; ring < edge; ++ring) {
            SCOPED_TRACE("ring " + std::to_string(ring));
            const bool inOuter = ring < outer;
            EXPECT_EQ(at(r.x + ring, r.y + ring), show(inOuter ? White : Light));
            EXPECT_EQ(at(r.x + ring, r.y + r.height / 2), show(inOuter ? White : Light));
            EXPECT_EQ(at(r.right() - 1 - ring, r.bottom() - 1 - ring),
                      show(inOuter ? DarkShadow : Shadow));
            EXPECT_EQ(at(r.right() - 1 - ring, r.y + r.height / 2),
                      show(inOuter ? DarkShadow : Shadow));
        }
        EXPECT_EQ(at(r.x + edge, r.y + r.height / 2), show(ButtonFace));

        const ButtonParts parts = buttonParts(window);
        const PixelRect face{r.x + edge, r.y + edge, r.width - 2 * edge, r.height - 2 * edge};
        const int iconSize = scaledPixels(ButtonIconSize, dpi);
        EXPECT_EQ(parts.icon.rect.width, iconSize);
        EXPECT_EQ(parts.icon.rect.height, iconSize);
        EXPECT_LE(std::abs((parts.icon.rect.x - face.x) - (face.right() - parts.icon.rect.right())),
                  1);
        EXPECT_GE(parts.icon.rect.y, face.y);
        EXPECT_LT(parts.icon.rect.y, face.y + face.height / 2); // in the upper part
        EXPECT_EQ(parts.caption.rect.y, parts.icon.rect.bottom());
        EXPECT_LE(parts.caption.rect.bottom(), face.bottom()); // the caption is whole
        EXPECT_LE(
            std::abs((parts.caption.rect.x - face.x) - (face.right() - parts.caption.rect.right())),
            1);
        EXPECT_EQ(parts.caption.colour, Black);
        EXPECT_EQ(parts.caption.fontFamily, u"Arial");
        EXPECT_EQ(parts.caption.fontWeight, 700);
        // The icon's transparent corner shows the face; the rest is the icon.
        EXPECT_EQ(window.canvas.pixel(parts.icon.rect.x, parts.icon.rect.y), ButtonFace);
        EXPECT_EQ(window.canvas.pixel(parts.icon.rect.x + 1, parts.icon.rect.y), IconColour);
    }
}

TEST(RendererButton, PressedIsSunkenWithTheContentMovedRightAndDownByOnePixelScaled) {
    for (const int dpi : Dpis) {
        SCOPED_TRACE(dpi);
        RenderState pressed;
        pressed.buttonPressed = true;
        const PaintedWindow up(dpi);
        const PaintedWindow down(dpi, 400, pressed);
        const PixelRect r = down.rect(u"TastoChiudi");
        const int edge = scaledPixels(ButtonEdgeWidth, dpi);
        const int outer = (edge + 1) / 2;
        EXPECT_EQ(down.canvas.pixel(r.x, r.y), Shadow);
        EXPECT_EQ(down.canvas.pixel(r.x + outer, r.y + outer), DarkShadow);
        EXPECT_EQ(down.canvas.pixel(r.right() - 1, r.bottom() - 1), White);
        EXPECT_EQ(down.canvas.pixel(r.right() - 1 - outer, r.bottom() - 1 - outer), Light);

        const int offset = scaledPixels(PressedOffset, dpi);
        const ButtonParts before = buttonParts(up);
        const ButtonParts after = buttonParts(down);
        EXPECT_EQ(after.icon.rect.x, before.icon.rect.x + offset);
        EXPECT_EQ(after.icon.rect.y, before.icon.rect.y + offset);
        EXPECT_EQ(after.caption.rect.x, before.caption.rect.x + offset);
        EXPECT_EQ(after.caption.rect.y, before.caption.rect.y + offset);
    }
}

TEST(RendererButton, FocusMarkIsADottedRingFourPixelsInScaledWithTheDpi) {
    for (const int dpi : Dpis) {
        SCOPED_TRACE(dpi);
        RenderState unfocused;
        unfocused.buttonFocused = false;
        const PaintedWindow focused(dpi);
        const PaintedWindow plain(dpi, 400, unfocused);
        const PixelRect r = focused.rect(u"TastoChiudi");
        const int in = scaledPixels(FocusMarkInset, dpi);
        const int dot = scaledPixels(FocusMarkWidth, dpi);
        const PixelRect ring{r.x + in, r.y + in, r.width - 2 * in, r.height - 2 * in};
        const auto at = [&](const RecordingCanvas& canvas, int x, int y) {
            return show(canvas.pixel(x, y));
        };
        // Dots `dot` wide and high with gaps as wide, along the top and down the sides.
        for (int i = 0; i < dot; ++i) {
            EXPECT_EQ(at(focused.canvas, ring.x + i, ring.y + dot - 1), show(Black)) << i;
            EXPECT_EQ(at(focused.canvas, ring.x + dot + i, ring.y), show(ButtonFace)) << i;
            EXPECT_EQ(at(focused.canvas, ring.x + 2 * dot + i, ring.y), show(Black)) << i;
            EXPECT_EQ(at(focused.canvas, ring.x + i, ring.y + 2 * dot), show(Black)) << i;
            EXPECT_EQ(at(focused.canvas, ring.right() - 1 - i, ring.y + 2 * dot), show(Black)) << i;
            EXPECT_EQ(at(focused.canvas, ring.x + 2 * dot, ring.bottom() - 1 - i), show(Black))
                << i;
        }
        EXPECT_EQ(at(focused.canvas, ring.x + dot, ring.y + dot), show(ButtonFace)); // inside
        EXPECT_EQ(at(plain.canvas, ring.x, ring.y), show(ButtonFace));
        EXPECT_EQ(at(plain.canvas, ring.x + 2 * dot, ring.bottom() - 1), show(ButtonFace));
    }
}

namespace {

// A window of 200 x 100 pixels at 96 DPI holding one button of 100 x 100 pixels at (50, 0),
// its icon 32 x 32 and its font 10 pixels high (a line 10 pixels high, a glyph 5 wide).
struct ButtonOnly {
    ButtonOnly() {
        button.name = u"Tasto";
        button.kind = ControlKind::Button;
        button.rect = {750, 0, 1500, 1500};
        button.caption = u"E S C I";
        button.font = SmallFont;
        button.picture = ImageId::ButtonIcon;
        form.name = u"Prova";
        form.background = Grey;
        form.clientWidth = 3000;
        form.clientHeight = 1500;
        form.controls = std::span<const ControlDescription>(&button, 1);
        form.clickControl = button.name;
    }

    RecordingCanvas paint(const RenderState& state) {
        const FormRenderer renderer(form, 96, images.source());
        RecordingCanvas canvas(renderer.clientWidth(), renderer.clientHeight());
        renderer.paint(canvas, state);
        return canvas;
    }

    ControlDescription button;
    FormDescription form;
    TestImages images;
};

} // namespace

// The icon and the caption the button has now are centred together on its face, whatever the
// caption it was stored with.
TEST(RendererButton, IconAndCurrentCaptionAreCentredOnTheFace) {
    struct Case {
        const char* name;
        const char16_t* caption; // null: the stored one
        std::vector<Text> lines;
    } cases[] = {
        {"stored", nullptr, {u"E S C I"}},
        {"three_lines", u"uno\rdue\rtre", {u"uno", u"due", u"tre"}},
        {"wider_than_the_face", u"primo secondo terzo quarto", {u"primo secondo terzo", u"quarto"}},
        {"empty", u"", {}},
    };
    const PixelRect face{52, 2, 96, 96};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool pressed : {false, true}) {
            SCOPED_TRACE(pressed ? "pressed" : "up");
            ButtonOnly window;
            RenderState state;
            state.buttonPressed = pressed;
            if (c.caption != nullptr) {
                state.captions[0] = c.caption;
            }
            const RecordingCanvas canvas = window.paint(state);
            const int shift = pressed ? 1 : 0;
            const auto images = canvas.images();
            ASSERT_EQ(images.size(), 1u);
            const PixelRect icon = images[0].rect;
            const auto texts = canvas.texts();
            ASSERT_EQ(textsDrawn(canvas), c.lines);
            const int blockHeight = 32 + 10 * static_cast<int>(c.lines.size());
            EXPECT_EQ(icon.y, face.y + (face.height - blockHeight) / 2 + shift);
            EXPECT_EQ(icon.x, face.x + (face.width - 32) / 2 + shift);
            int top = icon.bottom();
            for (const CanvasOperation& line : texts) {
                EXPECT_EQ(line.rect.y, top) << show(line.text);
                EXPECT_LE(std::abs((line.rect.x - face.x - shift) -
                                   (face.right() + shift - line.rect.right())),
                          1)
                    << show(line.text);
                top = line.rect.bottom();
            }
            EXPECT_LE(top, face.bottom() + shift);
        }
    }
}
