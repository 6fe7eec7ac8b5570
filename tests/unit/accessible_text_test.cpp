// What a screen reader reads of a text by offset (characters, words, sentences, lines) and
// where it finds each character on the screen.
#include "platform/accessibility/accessible_tree.h"
#include "platform/accessibility/text_boundaries.h"
#include "platform/accessibility/text_geometry.h"
#include "platform/drawing/renderer.h"
#include "platform/testing/recording_canvas.h"
#include "ui/QuadroBasePravel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;
using platform::testing::CanvasOperation;
using platform::testing::RecordingCanvas;

TEST(AccessibleText, RangesByBoundaryAndSide) {
    //                             0         1         2
    //                             0123456789012 3456789
    const std::u32string text = U"Uno due. Tre\nquattro";
    const std::vector<int> lines{0, 13};
    struct Case {
        TextBoundary boundary;
        Side side;
        int offset;
        TextRange range;
    };
    const Case cases[] = {
        {TextBoundary::Character, Side::At, 5, {5, 6}},
        {TextBoundary::Character, Side::Before, 5, {4, 5}},
        {TextBoundary::Character, Side::After, 5, {6, 7}},
        {TextBoundary::WordStart, Side::At, 5, {4, 9}},
        {TextBoundary::WordStart, Side::At, 3, {0, 4}}, // the blank after a word is its own
        {TextBoundary::WordStart, Side::Before, 5, {0, 4}},
        {TextBoundary::WordStart, Side::After, 5, {9, 13}},
        {TextBoundary::WordEnd, Side::At, 5, {3, 7}},
        {TextBoundary::WordEnd, Side::At, 0, {0, 3}},
        {TextBoundary::SentenceStart, Side::At, 2, {0, 9}},
        {TextBoundary::SentenceStart, Side::At, 10, {9, 20}},
        {TextBoundary::SentenceEnd, Side::At, 2, {0, 8}},
        {TextBoundary::SentenceEnd, Side::After, 2, {8, 20}},
        {TextBoundary::LineStart, Side::At, 5, {0, 13}},
        {TextBoundary::LineStart, Side::At, 12, {0, 13}}, // the break belongs to its line
        {TextBoundary::LineStart, Side::At, 15, {13, 20}},
        {TextBoundary::LineStart, Side::Before, 15, {0, 13}},
        {TextBoundary::LineStart, Side::Before, 5, {0, 0}},
        {TextBoundary::LineStart, Side::After, 5, {13, 20}},
        {TextBoundary::LineStart, Side::After, 15, {20, 20}},
        {TextBoundary::LineEnd, Side::At, 5, {0, 12}},
        {TextBoundary::LineEnd, Side::At, 12, {12, 20}}, // the next line's end begins at the break
        {TextBoundary::LineStart, Side::At, 20, {20, 20}},
        {TextBoundary::LineStart, Side::At, 99, {20, 20}},
        {TextBoundary::WordStart, Side::At, -4, {0, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textRange(text, lines, c.offset, c.boundary, c.side), c.range)
            << "boundary " << static_cast<int>(c.boundary) << ", side " << static_cast<int>(c.side)
            << ", offset " << c.offset;
    }
}

TEST(AccessibleText, UnitsWithoutWhatSeparatesThem) {
    //                             0123456 7890 1 2345678
    const std::u32string text = U"Uno d\u00E8. Tre\nquattro";
    const std::vector<int> lines{0, 12};
    struct Case {
        TextUnit unit;
        int offset;
        TextRange range;
    };
    const Case cases[] = {
        {TextUnit::Character, 18, {18, 19}}, {TextUnit::Word, 5, {4, 6}},
        {TextUnit::Word, 3, {3, 4}},         {TextUnit::Sentence, 1, {0, 7}},
        {TextUnit::Sentence, 9, {8, 19}},    {TextUnit::Line, 5, {0, 11}},
        {TextUnit::Line, 14, {12, 19}},      {TextUnit::Paragraph, 14, {12, 19}},
        {TextUnit::Paragraph, 2, {0, 11}},   {TextUnit::Word, 19, {19, 19}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unitAt(text, lines, c.offset, c.unit), c.range)
            << "unit " << static_cast<int>(c.unit) << ", offset " << c.offset;
    }
}

// The characters of a label's text where the renderer draws them: each drawn run starts a line
// whose first character stands at the run's left and whose characters together are the run.
TEST(AccessibleText, CharactersStandWhereTheRendererDrawsThem) {
    const FormRenderer renderer(QuadroBasePravel, 96);
    const int notes = renderer.find(u"ScrittaNoteGenerali");
    struct Case {
        const char* what;
        Text caption;
    };
    const Case cases[] = {
        {"lines broken by carriage returns", u" uno\r  due tre\r\rquattro"},
        {"a line too long, wrapped at blanks",
         Text(40, u'a') + u"   " + Text(30, u'b') + u" " + Text(60, u'c')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderState state;
        state.captions[notes] = c.caption;
        RecordingCanvas canvas(800, 600);
        renderer.paint(canvas, state);
        const PixelRect box = renderer.visibleRect(notes);
        std::vector<CanvasOperation> runs;
        for (const CanvasOperation& run : canvas.texts()) {
            if (run.rect.x >= box.x && run.rect.y >= box.y && run.rect.bottom() <= box.bottom() &&
                !run.text.empty()) {
                runs.push_back(run);
            }
        }
        ASSERT_GT(runs.size(), 1u);
        const Text spoken = spokenText(c.caption);
        const TextGeometry geometry = layOutSpokenText(
            canvas, renderer, state, QuadroBasePravel.controls[static_cast<std::size_t>(notes)],
            notes, spoken);
        ASSERT_EQ(geometry.characters.size(), spoken.size());
        std::vector<PixelRect> drawnLines;
        for (std::size_t l = 0; l < geometry.lineStarts.size(); ++l) {
            const int start = geometry.lineStarts[l];
            const int end = l + 1 < geometry.lineStarts.size() ? geometry.lineStarts[l + 1]
                                                               : static_cast<int>(spoken.size());
            PixelRect line;
            for (int i = start; i < end; ++i) {
                const PixelRect& each = geometry.characters[static_cast<std::size_t>(i)];
                if (each.width > 0) {
                    line = line.width == 0
                               ? each
                               : PixelRect{line.x, line.y, each.right() - line.x, line.height};
                    EXPECT_EQ(each.y, line.y) << "character " << i << " on the line's row";
                }
            }
            if (line.width > 0) {
                drawnLines.push_back(line);
            }
        }
        ASSERT_EQ(drawnLines.size(), runs.size());
        for (std::size_t r = 0; r < runs.size(); ++r) {
            EXPECT_EQ(drawnLines[r].x, runs[r].rect.x) << "run " << r;
            EXPECT_EQ(drawnLines[r].y, runs[r].rect.y) << "run " << r;
            EXPECT_EQ(drawnLines[r].width, runs[r].rect.width) << "run " << r;
        }
    }
}

TEST(AccessibleText, ASpacedOutCaptionSharesItsWidthAmongTheSpokenCharacters) {
    const FormRenderer renderer(QuadroBasePravel, 96);
    const int heading = renderer.find(u"Label14");
    RecordingCanvas canvas(800, 600);
    const TextGeometry geometry = layOutSpokenText(
        canvas, renderer, RenderState{},
        QuadroBasePravel.controls[static_cast<std::size_t>(heading)], heading, u"Assistenza");
    ASSERT_EQ(geometry.characters.size(), 10u);
    EXPECT_EQ(geometry.lineStarts, std::vector<int>{0});
    const PixelRect box = renderer.controlRect(heading);
    for (std::size_t c = 0; c < 10; ++c) {
        const PixelRect& each = geometry.characters[c];
        EXPECT_GT(each.width, 0) << c;
        EXPECT_GE(each.x, box.x) << c;
        EXPECT_LE(each.right(), box.right()) << c;
        if (c > 0) {
            EXPECT_EQ(each.x, geometry.characters[c - 1].right()) << c;
        }
    }
}

// The motto is read as one text but drawn across eight labels: its node covers them all, and
// each character read stands where it is drawn, at the design's DPI and scaled.
TEST(AccessibleText, TheMottoIsFoundWhereEachOfItsLabelsDrawsIt) {
    const std::vector<std::u16string_view> parts{u"Label10", u"Label2", u"Label4", u"Label5",
                                                 u"Label8",  u"Label6", u"Label9", u"Label7"};
    for (const int dpi : {96, 80, 112, 192}) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        const FormRenderer renderer(QuadroBasePravel, dpi);
        const int motto = renderer.find(u"Label10");
        const ControlDescription& description =
            QuadroBasePravel.controls[static_cast<std::size_t>(motto)];
        AccessibleTree tree(QuadroBasePravel);
        tree.update(renderer, RenderState{});
        const PixelRect node = tree.node(tree.nodeOf(motto)).rect;

        RecordingCanvas canvas(2000, 2000);
        const Text spoken(description.spoken.name);
        const TextGeometry geometry =
            layOutSpokenText(canvas, renderer, RenderState{}, description, motto, spoken);
        ASSERT_EQ(geometry.characters.size(), spoken.size());
        // Four rows: the lead-in, then one for each initial.
        EXPECT_EQ(geometry.lineStarts.size(), 4u);
        for (const std::u16string_view part : parts) {
            const int label = renderer.find(part);
            const PixelRect drawn =
                intersect(renderer.labelInside(label), renderer.visibleRect(label));
            EXPECT_EQ(intersect(node, drawn), drawn) << toUtf8(Text(part)) << " outside the node";
            // The label's caption, letter by letter, among the characters read within it.
            const PixelRect box = renderer.labelInside(label);
            Text inside;
            for (std::size_t c = 0; c < spoken.size(); ++c) {
                const PixelRect& each = geometry.characters[c];
                if (each.width > 0 && intersect(each, box) == each) {
                    inside += spoken[c];
                }
            }
            Text letters;
            for (const char16_t unit : renderer.caption(RenderState{}, label)) {
                if (unit != u' ' && unit != u'\'') {
                    letters += unit;
                }
            }
            Text read;
            for (const char16_t unit : inside) {
                if (unit != u' ') {
                    read += unit == u'\u00e0' ? u'a' : unit;
                }
            }
            EXPECT_EQ(toUtf8(read), toUtf8(letters)) << toUtf8(Text(part));
        }
    }
}

} // namespace
