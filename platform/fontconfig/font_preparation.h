// What a start of the fonts needs before the first of them, made on a thread of its own from
// the very start of the program while it connects to its display: the kept file read and its
// files checked (resolved_fonts_file.h), or, where they do not stand, fontconfig's full start
// made into a configuration of its own (made current only by the font resolver, on the
// program's thread). The display's part of what the kept fonts depend on is checked by the
// resolver, once the display is known.
#pragma once

#include "platform/fontconfig/resolved_fonts_file.h"

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <fontconfig/fontconfig.h>

namespace platform::fontconfig {

class FontPreparation {
  public:
    // Starts it for the back end called `name` (resolvedFontsPath); on the caller's thread when
    // no thread can be made.
    explicit FontPreparation(const std::string& name);
    ~FontPreparation();
    FontPreparation(const FontPreparation&) = delete;
    FontPreparation& operator=(const FontPreparation&) = delete;

    const std::string& name() const { return name_; }
    // Waits for it. The kept fonts, when their files are all as they were.
    std::optional<ResolvedFonts> takeKept();
    // Waits for it. The full configuration, when it was made; the caller owns it.
    FcConfig* takeConfiguration();

  private:
    void prepare();
    void wait();

    std::string name_;
    std::thread thread_;
    std::optional<ResolvedFonts> kept_;
    FcConfig* configuration_ = nullptr;
};

// The program's own, started first thing in main() for its back end.
void startFontPreparation(const std::string& name);
// That one when it was started for `name`, else null (the resolver then starts its own).
std::unique_ptr<FontPreparation> takeFontPreparation(const std::string& name);

} // namespace platform::fontconfig
