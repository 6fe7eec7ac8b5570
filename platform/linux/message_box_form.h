// The message box as a described window: the exclamation sign, one label a line of text and an
// "OK" button, sized to the text at a DPI. The back end draws it with the same renderer as the
// main window.
#pragma once

#include "platform/canvas.h"
#include "platform/form.h"

#include <vector>

namespace platform::linux_backend {

class MessageBoxForm {
  public:
    // `canvas` measures the text; the lines are those of layoutText in the widest text the
    // screen allows: each carriage return (a line feed, a CR LF pair) starts a line, and a line
    // too wide is broken at its blanks.
    MessageBoxForm(Canvas& canvas, TextView text, TextView title, int dpi,
                   int maxClientWidthPixels = 1200);
    MessageBoxForm(const MessageBoxForm&) = delete;
    MessageBoxForm& operator=(const MessageBoxForm&) = delete;

    const FormDescription& form() const { return form_; }
    const std::vector<Text>& lines() const { return lines_; }

    static constexpr TextView ButtonName = u"TastoOK";

  private:
    Text title_;
    std::vector<Text> lines_;
    std::vector<ControlDescription> controls_;
    FormDescription form_;
};

} // namespace platform::linux_backend
