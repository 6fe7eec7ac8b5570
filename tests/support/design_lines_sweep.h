// The lines every label shows at every DPI in range, against the lines its design shows at 96
// DPI, on a real canvas with the fonts the program draws in. Each system's canvas tests run it:
// the Xft canvas on an X server, the pixman canvas in memory, the GDI canvas under Wine.
//
// The window (its notes put in), a "VARELO" box and the report of an unhandled error are
// painted through the renderer at each DPI onto a canvas that measures with the real one and
// keeps what is drawn. For each label (and the button's caption):
// - the runs drawn are the design's lines, in order: the same breaks, nothing wrapped anew;
// - a line whose ink fits its box at 96 DPI fits the scaled box: nothing cut at the right;
// - a line that ends above the box's bottom at 96 DPI does so scaled, and lines do not overlap;
// - the text stays the design's size: at most the font's size at that DPI, and no smaller than
//   it takes to keep to the box.
#pragma once

#include "platform/drawing/dpi_range.h"
#include "platform/drawing/message_box_form.h"
#include "platform/drawing/renderer.h"
#include "platform/drawing/text_layout.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/scripted_backend.h"
#include "ui/QuadroBasePravel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace design_lines_sweep {

using platform::Canvas;
using platform::FontMetrics;
using platform::FontRequest;
using platform::FormRenderer;
using platform::PixelRect;
using platform::Text;
using platform::TextView;

struct DrawnRun {
    PixelRect clip;
    FontRequest font;
    Text text;
    int x = 0;
    int top = 0;
};

// Measures with the real canvas and keeps the text drawn, with the clip it was drawn in; paints
// nothing.
class KeepingCanvas final : public Canvas {
  public:
    explicit KeepingCanvas(Canvas& real) : real_(real) {}
    void setClip(const PixelRect& clip) override { clip_ = clip; }
    void fillRect(const PixelRect&, platform::Rgb) override {}
    FontMetrics fontMetrics(const FontRequest& font) override { return real_.fontMetrics(font); }
    int textWidth(const FontRequest& font, TextView run) override {
        return real_.textWidth(font, run);
    }
    void drawText(const FontRequest& font, TextView run, int x, int top, platform::Rgb) override {
        runs.push_back({clip_, font, Text(run), x, top});
    }
    void drawImage(const platform::Image&, int, int) override {}

    std::vector<DrawnRun> runs;

  private:
    Canvas& real_;
    PixelRect clip_;
};

// A window to sweep: its table, and the captions it has while it shows.
struct SweptForm {
    std::string name;
    const platform::FormDescription* form = nullptr;
    platform::RenderState state;
};

// The box a control's text is laid out in, and where its runs are drawn (the clip).
struct TextBox {
    PixelRect inside;
    PixelRect clip;
};

inline TextBox textBox(Canvas& canvas, const FormRenderer& renderer,
                       const platform::RenderState& state, int control, bool button) {
    if (button) {
        const platform::ButtonLayout layout = renderer.buttonLayout(canvas, control, state);
        return {layout.caption, intersect(layout.face, renderer.visibleRect(control))};
    }
    const PixelRect inside = renderer.labelInside(control);
    return {inside, intersect(inside, renderer.visibleRect(control))};
}

inline Text notesCaption() {
    platform::testing::ScriptedBackend backend;
    backend.loadForm(QuadroBasePravel);
    Form_Activate();
    return backend.caption(u"ScrittaNoteGenerali").value_or(Text());
}

// Checks every label of `swept` at `dpi` against the design's; returns whether all held.
inline bool checkAt(Canvas& real, const SweptForm& swept, int dpi) {
    const platform::FormDescription& form = *swept.form;
    const FormRenderer design(form, platform::DesignDpi);
    const FormRenderer scaled(form, dpi);
    KeepingCanvas keeping(real);
    scaled.paint(keeping, swept.state);
    bool held = true;
    for (std::size_t c = 0; c < form.controls.size(); ++c) {
        const int control = static_cast<int>(c);
        const platform::ControlDescription& description = form.controls[c];
        const TextView caption = scaled.caption(swept.state, control);
        if (caption.empty() || (description.kind != platform::ControlKind::Label &&
                                description.kind != platform::ControlKind::Button)) {
            continue;
        }
        const std::string where =
            swept.name + ": " + platform::toUtf8(description.name) + " at " + std::to_string(dpi);
        const bool button = description.kind == platform::ControlKind::Button;
        const platform::Alignment alignment =
            button ? platform::Alignment::Centre : description.alignment;

        // The design: the lines at 96 DPI whose top lies above the box's bottom.
        const TextBox designBox = textBox(real, design, swept.state, control, button);
        const FontRequest designFont = design.font(control);
        const int designLineHeight = real.fontMetrics(designFont).lineHeight();
        std::vector<platform::TextLine> designLines;
        for (auto& line :
             platform::layoutText(real, designFont, caption, designBox.inside.width, alignment)) {
            if (line.top < designBox.inside.height && !line.text.empty()) {
                designLines.push_back(std::move(line));
            }
        }

        const TextBox box = textBox(real, scaled, swept.state, control, button);
        std::vector<DrawnRun> drawn;
        for (const DrawnRun& run : keeping.runs) {
            if (run.clip == box.clip && run.font.family == designFont.family) {
                drawn.push_back(run);
            }
        }
        std::vector<Text> designTexts;
        std::vector<Text> drawnTexts;
        for (const auto& line : designLines) {
            designTexts.push_back(line.text);
        }
        for (const DrawnRun& run : drawn) {
            drawnTexts.push_back(run.text);
        }
        EXPECT_EQ(drawnTexts, designTexts) << where;
        if (drawnTexts != designTexts) {
            held = false;
            continue;
        }

        const FontRequest designAtDpi = scaled.font(control);
        for (std::size_t l = 0; l < drawn.size(); ++l) {
            const DrawnRun& run = drawn[l];
            const std::string line = where + ", line " + std::to_string(l + 1);
            const int lineHeight = real.fontMetrics(run.font).lineHeight();
            const TextView ink = platform::withoutTrailingBlanks(run.text);
            const int designInk = real.textWidth(designFont, ink);
            const int inkWidth = real.textWidth(run.font, ink);
            const int designLeft = designBox.inside.x + designLines[l].x;
            if (designLeft >= designBox.inside.x &&
                designLeft + designInk <= designBox.inside.right()) {
                held &= run.x >= box.inside.x && run.x + inkWidth <= box.inside.right();
                EXPECT_GE(run.x, box.inside.x) << line;
                EXPECT_LE(run.x + inkWidth, box.inside.right()) << line;
            }
            if (designBox.inside.y + designLines[l].top + designLineHeight <=
                designBox.inside.bottom()) {
                held &= run.top + lineHeight <= box.inside.bottom();
                EXPECT_LE(run.top + lineHeight, box.inside.bottom()) << line;
            }
            if (l + 1 < drawn.size()) {
                held &= drawn[l + 1].top >= run.top + lineHeight;
                EXPECT_GE(drawn[l + 1].top, run.top + lineHeight) << line << ": the next overlaps";
            }
            held &= run.font.pixelSize <= designAtDpi.pixelSize;
            EXPECT_LE(run.font.pixelSize, designAtDpi.pixelSize) << line;
        }
        // No smaller than it takes: one pixel larger, a line would overflow the box that the
        // design's fits, or the lines the design shows whole would not end above its bottom.
        const int size = drawn.empty() ? 0 : drawn.front().font.pixelSize;
        if (size > 0 && size < designAtDpi.pixelSize) {
            FontRequest larger = drawn.front().font;
            ++larger.pixelSize;
            const int largerLineHeight = real.fontMetrics(larger).lineHeight();
            bool overflows = false;
            for (std::size_t l = 0; l < designLines.size(); ++l) {
                const platform::TextLine& line = designLines[l];
                const TextView ink = platform::withoutTrailingBlanks(line.text);
                overflows |= line.x >= 0 &&
                             line.x + real.textWidth(designFont, ink) <= designBox.inside.width &&
                             real.textWidth(larger, ink) > box.inside.width;
                overflows |= line.top + designLineHeight <= designBox.inside.height &&
                             static_cast<int>(l + 1) * largerLineHeight > box.inside.height;
            }
            held &= overflows;
            EXPECT_TRUE(overflows)
                << where << ": drawn at " << size << " pixels where one more keeps to the box";
        }
    }
    return held;
}

// The windows swept: the main window with its notes, a "VARELO" box and the report of an
// unhandled error, both as the box's design lays them out (their screen wide enough).
class Sweep {
  public:
    explicit Sweep(Canvas& real)
        : varelo_(real,
                  u" ERRORE 71: Disco non pronto\rERRORE: Dispositivo (Drive, Stampante,..) NON "
                  u"DISPONIBILE !\rPremere il Tasto «OK» per CONTINUARE! ",
                  u"VARELO", platform::DesignDpi),
          report_(real,
                  platform::unhandledErrorText({5, u"Chiamata di routine o argomento non valido"}),
                  platform::UnhandledErrorTitle, platform::DesignDpi, 1200,
                  platform::UnhandledErrorStyle) {
        platform::RenderState notes;
        notes.captions[FormRenderer(QuadroBasePravel, platform::DesignDpi)
                           .find(u"ScrittaNoteGenerali")] = notesCaption();
        forms_.push_back({"main window", &QuadroBasePravel, notes});
        forms_.push_back({"VARELO box", &varelo_.form(), {}});
        forms_.push_back({"unhandled error", &report_.form(), {}});
    }

    // The DPIs at which some label does not show its design's lines.
    std::vector<int> failingDpis(Canvas& real) const {
        std::vector<int> failing;
        for (int dpi = platform::LowestDpi; dpi <= platform::HighestDpi; ++dpi) {
            bool held = true;
            for (const SweptForm& form : forms_) {
                held &= checkAt(real, form, dpi);
            }
            if (!held) {
                failing.push_back(dpi);
            }
        }
        return failing;
    }

  private:
    platform::MessageBoxForm varelo_;
    platform::MessageBoxForm report_;
    std::vector<SweptForm> forms_;
};

} // namespace design_lines_sweep
