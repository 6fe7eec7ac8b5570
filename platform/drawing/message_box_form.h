// The message box as a described window: its sign, one label a line of text and an "OK" button,
// sized to the text as a design at 96 DPI, which the renderer draws at the screen's DPI as it
// draws the main window: the same lines at every DPI. The back ends that draw their own box
// draw it with the same renderer as the main window.
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/form.h"
#include "platform/runtime/text.h"

#include <cstdint>
#include <vector>

namespace platform {

class MessageBoxForm {
  public:
    // `canvas` measures the text; the lines are those of layoutText at 96 DPI in the widest text
    // the screen allows (maxClientWidthPixels at screenDpi): each carriage return (a line feed,
    // a CR LF pair) starts a line, and a line too wide is broken at its blanks. The style's icon
    // part chooses the sign (signFor).
    MessageBoxForm(Canvas& canvas, TextView text, TextView title, int screenDpi,
                   int maxClientWidthPixels = 1200, std::int32_t style = ExclamationStyle);
    MessageBoxForm(const MessageBoxForm&) = delete;
    MessageBoxForm& operator=(const MessageBoxForm&) = delete;

    const FormDescription& form() const { return form_; }
    const std::vector<Text>& lines() const { return lines_; }

    static constexpr TextView ButtonName = u"TastoOK";
    static constexpr std::int32_t StopStyle = 16;
    static constexpr std::int32_t ExclamationStyle = 48;
    // The stop sign for the stop icon (16), the exclamation sign for any other.
    static ImageId signFor(std::int32_t style);

  private:
    Text title_;
    Text spoken_; // the whole text, as a screen reader reads it
    std::vector<Text> lines_;
    std::vector<ControlDescription> controls_;
    FormDescription form_;
};

} // namespace platform
