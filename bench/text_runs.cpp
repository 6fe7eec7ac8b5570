#include "bench/text_runs.h"

#include "platform/drawing/font_substitutes.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/scripted_backend.h"
#include "ui/QuadroBasePravel.h"

namespace bench {

namespace {
// The notes exactly as the window's activation composes them.
std::string generalNotes() {
    platform::testing::ScriptedBackend recorder;
    platform::loadForm(QuadroBasePravel);
    recorder.activate();
    return platform::toUtf8(recorder.caption(u"ScrittaNoteGenerali").value_or(u""));
}
} // namespace

std::string substituteFamily(platform::TextView family) {
    // The first stand-in: what the program draws with where the family itself is missing.
    return platform::toUtf8(platform::fontSubstitutes(family).at(1));
}

BaselineLayout mainWindowTextRuns() {
    BaselineLayout layout{QuadroBasePravel.clientWidth / TwipsPerPixel,
                          QuadroBasePravel.clientHeight / TwipsPerPixel,
                          0,
                          0,
                          0,
                          0,
                          {}};
    const std::string notes = generalNotes();
    const auto controls = QuadroBasePravel.controls;
    for (std::size_t c = 0; c < controls.size(); ++c) {
        const auto& control = controls[c];
        const bool isNotes = control.name == u"ScrittaNoteGenerali";
        int left = control.rect.left;
        int top = control.rect.top;
        if (const int frame = platform::containerOf(controls, c); frame != platform::NoContainer) {
            left += controls[static_cast<std::size_t>(frame)].rect.left;
            top += controls[static_cast<std::size_t>(frame)].rect.top;
        }
        const int x = left / TwipsPerPixel;
        const int y = top / TwipsPerPixel;
        if (isNotes) {
            layout.notesX = x;
            layout.notesY = y;
            layout.notesWidth = control.rect.width / TwipsPerPixel;
            layout.notesHeight = control.rect.height / TwipsPerPixel;
        }
        const std::string text = isNotes ? notes : platform::toUtf8(control.caption);
        if (text.empty()) {
            continue;
        }
        const int pixelSize = static_cast<int>(control.font.pointsTimes10000 * 96 / 72 / 10000);
        std::size_t start = 0;
        for (int line = 0; start <= text.size(); ++line) {
            const std::size_t end = std::min(text.find('\r', start), text.size());
            layout.runs.push_back(
                {&control.font, pixelSize, text.substr(start, end - start), x + 2, line, y + 2});
            start = end + 1;
        }
    }
    return layout;
}

} // namespace bench
