// The message box as a described window (message_box_form.h): its lines, its sign, its button
// and its size, laid out and painted by the renderer on a recording canvas.
#include "platform/accessibility/accessible_tree.h"
#include "platform/drawing/message_box_form.h"
#include "platform/drawing/renderer.h"
#include "platform/drawing/text_layout.h"
#include "platform/testing/recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::MessageBoxForm;
using platform::Text;
using platform::TextView;
using platform::testing::RecordingCanvas;

// The message box, laid out and painted by the renderer on a recording canvas.
class MessageBoxLayout : public ::testing::TestWithParam<int> {
  protected:
    int dpi() const { return GetParam(); }

    // Paints the box; returns the renderer for its rectangles.
    std::unique_ptr<platform::FormRenderer> paint(const MessageBoxForm& box,
                                                  RecordingCanvas& canvas) {
        auto renderer = std::make_unique<platform::FormRenderer>(
            box.form(), dpi(), [this](platform::ImageId id, int, int) -> const platform::Image* {
                return id == platform::ImageId::Exclamation ? &sign_ : nullptr;
            });
        renderer->paint(canvas, platform::RenderState{});
        return renderer;
    }

    platform::Image sign_{32, 32, std::vector<std::uint32_t>(32 * 32, 0xFFFFCC00u)};

    int controlsOfKind(const MessageBoxForm& box, platform::ControlKind kind) {
        int count = 0;
        for (const auto& control : box.form().controls) {
            count += control.kind == kind ? 1 : 0;
        }
        return count;
    }
};

TEST_P(MessageBoxLayout, EachLineBreakStartsALineAndEveryLineShowsWhole) {
    RecordingCanvas measure(4000, 4000);
    const Text text = u" ERRORE 52/0: Nome o numero di file non valido\rRegistrare la situazione "
                      u"e CHIAMARE L'ASSISTENZA!\nterza riga\r\nquarta";
    const MessageBoxForm box(measure, text, u"VARELO", dpi());
    ASSERT_EQ(box.lines(), (std::vector<Text>{
                               u" ERRORE 52/0: Nome o numero di file non valido",
                               u"Registrare la situazione e CHIAMARE L'ASSISTENZA!",
                               u"terza riga",
                               u"quarta",
                           }));
    EXPECT_EQ(box.form().caption, u"VARELO");
    EXPECT_EQ(controlsOfKind(box, platform::ControlKind::Label), 4);
    EXPECT_EQ(controlsOfKind(box, platform::ControlKind::Picture), 1);

    RecordingCanvas canvas(4000, 4000);
    const auto renderer = paint(box, canvas);
    int previousTop = -1;
    for (const Text& line : box.lines()) {
        const auto drawn = canvas.textsOf(line);
        ASSERT_EQ(drawn.size(), 1u) << platform::toUtf8(line) << " is not drawn whole";
        EXPECT_GT(drawn[0].rect.y, previousTop) << "lines out of order";
        EXPECT_LE(drawn[0].rect.right(), renderer->clientWidth());
        // The clip in force lets the whole run show.
        EXPECT_EQ(platform::intersect(drawn[0].clip, drawn[0].rect), drawn[0].rect);
        previousTop = drawn[0].rect.y;
    }
    EXPECT_EQ(canvas.images().size(), 1u) << "the exclamation sign";
}

TEST_P(MessageBoxLayout, OneOkButtonBelowTheTextThatTheClickFinds) {
    RecordingCanvas measure(4000, 4000);
    const MessageBoxForm box(measure, u"uno\rdue\rtre", u"VARELO", dpi());
    RecordingCanvas canvas(4000, 4000);
    const auto renderer = paint(box, canvas);
    const int button = renderer->find(box.form().clickControl);
    ASSERT_GE(button, 0);
    EXPECT_EQ(box.form().controls[static_cast<std::size_t>(button)].kind,
              platform::ControlKind::Button);
    EXPECT_EQ(box.form().controls[static_cast<std::size_t>(button)].caption, u"OK");
    EXPECT_EQ(controlsOfKind(box, platform::ControlKind::Button), 1);
    const platform::PixelRect rect = renderer->controlRect(button);
    EXPECT_EQ(renderer->buttonAt(rect.x + rect.width / 2, rect.y + rect.height / 2), button);
    EXPECT_LE(rect.bottom(), renderer->clientHeight());
    // Centred, and below every line of text.
    EXPECT_LE(std::abs(rect.x + rect.width / 2 - renderer->clientWidth() / 2), 1);
    for (const auto& drawn : canvas.texts()) {
        if (drawn.text != u"OK") {
            EXPECT_LE(drawn.rect.bottom(), rect.y);
        }
    }
}

TEST_P(MessageBoxLayout, AScreenReaderReadsAnAlertWithTheWholeTextAndItsButton) {
    RecordingCanvas measure(4000, 4000);
    // A line too wide for the screen is broken for the eye, not for the ear.
    const Text wide(300, u'x');
    const Text text = u"uno\rdue\r\ntre\n" + wide + u" fine";
    const MessageBoxForm box(measure, text, u"VARELO", dpi(), 600);
    ASSERT_GT(box.lines().size(), 4u);
    const platform::AccessibleTree tree(box.form());
    ASSERT_EQ(tree.size(), 3);
    EXPECT_EQ(tree.node(0).role, platform::AccessibleRole::Alert);
    EXPECT_EQ(tree.node(0).name, u"VARELO");
    EXPECT_EQ(tree.node(1).role, platform::AccessibleRole::Text);
    EXPECT_EQ(tree.node(1).name, u"uno\ndue\ntre\n" + wide + u" fine");
    EXPECT_EQ(tree.node(2).role, platform::AccessibleRole::PushButton);
    EXPECT_EQ(tree.node(2).name, u"OK");
    EXPECT_EQ(tree.button(), 2);
}

TEST_P(MessageBoxLayout, TextIsOnlyDrawnNeverInterpreted) {
    RecordingCanvas measure(4000, 4000);
    const Text text = u"%s%s%n %d {0} \\n \u00e8\u00ab\u00bb";
    const MessageBoxForm box(measure, text, u"%s", dpi());
    EXPECT_EQ(box.lines(), std::vector<Text>{text});
    EXPECT_EQ(box.form().caption, u"%s");
}

TEST_P(MessageBoxLayout, ALineTooWideForTheScreenBreaksAtBlanks) {
    RecordingCanvas measure(4000, 4000);
    Text longLine;
    for (int i = 0; i < 60; ++i) {
        longLine += u"parola" + platform::decimal(i) + u" ";
    }
    const int maxWidth = 600 * dpi() / 96;
    const MessageBoxForm box(measure, longLine, u"VARELO", dpi(), maxWidth);
    ASSERT_GT(box.lines().size(), 1u);
    const platform::FormRenderer renderer(box.form(), dpi());
    EXPECT_LE(renderer.clientWidth(), maxWidth);
    Text joined;
    for (const Text& line : box.lines()) {
        EXPECT_NE(line.front(), u' ');
        joined += (joined.empty() ? u"" : u" ") + line;
    }
    EXPECT_EQ(joined, longLine);
    RecordingCanvas canvas(4000, 4000);
    renderer.paint(canvas, platform::RenderState{});
    for (const Text& line : box.lines()) {
        EXPECT_EQ(canvas.textsOf(line).size(), 1u) << platform::toUtf8(line);
    }
}

TEST_P(MessageBoxLayout, EmptyTextStillGivesABoxWithItsButton) {
    RecordingCanvas measure(4000, 4000);
    const MessageBoxForm box(measure, u"", u"", dpi());
    const platform::FormRenderer renderer(box.form(), dpi());
    EXPECT_GE(renderer.find(box.form().clickControl), 0);
    EXPECT_GT(renderer.clientWidth(), 0);
    EXPECT_GT(renderer.clientHeight(), 0);
}

struct BoxLinesCase {
    const char* name;
    const char16_t* text;
    std::vector<Text> lines;
};

// In a box whose text may be 20 characters wide (each character of the recording canvas is
// half the font's size wide), at every DPI.
TEST_P(MessageBoxLayout, LinesBreakByTheRuleOfEveryLabel) {
    const BoxLinesCase cases[] = {
        {"one_line", u"uno due", {u"uno due"}},
        {"carriage_returns", u"uno\rdue\rtre", {u"uno", u"due", u"tre"}},
        {"line_feed_and_cr_lf", u"uno\ndue\r\ntre", {u"uno", u"due", u"tre"}},
        {"empty_lines_kept", u"uno\r\rdue\r", {u"uno", u"", u"due", u""}},
        {"empty_text", u"", {u""}},
        {"only_a_break", u"\r", {u"", u""}},
        {"leading_blank_kept", u" ERRORE 52/0", {u" ERRORE 52/0"}},
        {"break_at_last_blank_that_fits",
         u"uno due tre quattro cinque",
         {u"uno due tre quattro", u"cinque"}},
        {"blanks_at_the_break_dropped",
         u"uno due tre quattro    cinque",
         {u"uno due tre quattro", u"cinque"}},
        {"trailing_blanks_do_not_break_a_line_that_fits",
         u"uno due tre quattro   ",
         {u"uno due tre quattro   "}},
        {"word_wider_than_the_box_cut",
         u"abcdefghijklmnopqrstuvwxyz",
         {u"abcdefghijklmnopqrst", u"uvwxyz"}},
    };
    const auto scaled = [this](int pixels) { return (pixels * dpi() + 48) / 96; };
    // Margin, sign and gap on the left, margin on the right, and 120 pixels of text at 96 DPI.
    const int maxClientWidth = scaled(12 + 32 + 12) + scaled(12) + scaled(120);
    for (const BoxLinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCanvas measure(4000, 4000);
        const MessageBoxForm box(measure, c.text, u"VARELO", dpi(), maxClientWidth);
        EXPECT_EQ(box.lines(), c.lines);
        // Each line's label shows it as one line, as the box laid it out.
        RecordingCanvas canvas(4000, 4000);
        paint(box, canvas);
        for (const Text& line : box.lines()) {
            if (!line.empty()) {
                EXPECT_EQ(canvas.textsOf(line).size(), 1u) << platform::toUtf8(line);
            }
        }
        EXPECT_EQ(static_cast<int>(canvas.texts().size()),
                  1 + static_cast<int>(std::count_if(box.lines().begin(), box.lines().end(),
                                                     [](const Text& l) { return !l.empty(); })))
            << "no run but the lines and OK";
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, MessageBoxLayout, ::testing::Values(96, 144));

// The sign a box of each style shows, as the renderer asks for it.
TEST(MessageBoxSign, TheStopSignForStyle16TheExclamationOtherwise) {
    const struct {
        std::int32_t style;
        platform::ImageId sign;
    } cases[] = {
        {16, platform::ImageId::Stop},        // the report of an unhandled error
        {48, platform::ImageId::Exclamation}, // every box of the error routine
        {16 + 4096, platform::ImageId::Stop}, // the icon part decides, whatever else is asked
        {0, platform::ImageId::Exclamation},  {64, platform::ImageId::Exclamation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        RecordingCanvas measure(4000, 4000);
        const MessageBoxForm box(measure, u"testo", u"VARELO", 96, 1200, c.style);
        std::vector<platform::ImageId> asked;
        const platform::Image picture{32, 32, std::vector<std::uint32_t>(32 * 32, 0xFFCC0000u)};
        const platform::FormRenderer renderer(
            box.form(), 96, [&](platform::ImageId id, int, int) -> const platform::Image* {
                asked.push_back(id);
                return &picture;
            });
        RecordingCanvas canvas(renderer.clientWidth(), renderer.clientHeight());
        renderer.paint(canvas, platform::RenderState{});
        EXPECT_EQ(asked, std::vector<platform::ImageId>{c.sign});
        ASSERT_EQ(canvas.images().size(), 1u);
        // Left of the text, as the exclamation sign is.
        const auto text = canvas.textsOf(u"testo");
        ASSERT_EQ(text.size(), 1u);
        EXPECT_LE(canvas.images()[0].rect.right(), text[0].rect.x);
    }
}

} // namespace
