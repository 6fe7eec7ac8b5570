// The fonts of one back end's requests, as fontconfig matches them for its display, kept for the
// next start (resolved_fonts_file.h). When nothing they depend on has changed since the start
// that resolved them, a request is answered from the kept patterns and fontconfig's
// configuration is never loaded; otherwise, or for a request not kept, the configuration is
// loaded (its full start) and the request matched as before. Matching is done once for each
// family and style: another size of it is the same match at that size. The kept file is read,
// or the full start made, ahead of the first match (font_preparation.h).
#pragma once

#include "platform/drawing/canvas.h"
#include "platform/fontconfig/font_preparation.h"
#include "platform/fontconfig/resolved_fonts_file.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <fontconfig/fontconfig.h>

namespace platform::fontconfig {

// A request as the kept file names it.
std::string fontRequestKey(const FontRequest& request);

class FontResolver {
  public:
    // What the display adds to a pattern after the configuration's substitutions (its DPI,
    // antialiasing, subpixel order..., then fontconfig's defaults).
    using DisplayDefaults = std::function<void(FcPattern*)>;
    // Whether another part of the process asks fontconfig for its configuration. With the kept
    // fonts answering, the resolver needs none: where nothing else does either, an empty one is
    // made current, so that a library's passing call (Xft's) does not make the full start;
    // where something does (libdecor's frame draws its title through pango), the full start is
    // left to its first call.
    enum class OtherUsers { NoOne, Some };
    // `name` tells the back ends' files apart (resolvedFontsPath).
    FontResolver(const std::string& name, DisplayDefaults defaults,
                 OtherUsers others = OtherUsers::NoOne);
    ~FontResolver();
    FontResolver(const FontResolver&) = delete;
    FontResolver& operator=(const FontResolver&) = delete;

    // The matched pattern for a request; the caller destroys it. Null when nothing matches.
    FcPattern* match(const FontRequest& request);
    // The same for a pattern in fontconfig's name syntax ("sans"); never kept.
    FcPattern* matchName(const char* name);
    // True when the last match came from the kept file.
    bool lastWasKept() const { return lastWasKept_; }
    // A kept font did not open: from here on every request is matched by fontconfig.
    void distrust();
    // The window has been painted: what has been matched so far is written for the next start,
    // and so is anything matched later. Cheap when nothing is new; never fails.
    void keep();

  private:
    // Waits for the preparation.
    void readKept();
    FcPattern* matchFully(const FontRequest& request);
    // The characters kept for a font file, read at its first use; null when none were kept.
    FcCharSet* keptCharacters(const std::string& file);
    void loadConfiguration();
    void write();

    std::string path_;
    DisplayDefaults defaults_;
    OtherUsers others_;
    std::string displayDefaults_;
    std::unique_ptr<FontPreparation> preparation_;
    std::optional<ResolvedFonts> kept_; // valid only while unchanged
    bool read_ = false;
    bool configured_ = false;
    bool keeping_ = false;
    bool unwritten_ = false;
    bool lastWasKept_ = false;
    std::map<std::string, std::string> matched_;         // this start's full matches, by request
    std::map<std::string, FcPattern*> unwrittenMatches_; // those not yet made into text
    std::map<std::string, FcPattern*> byStyle_;          // the first match of each family and style
    std::vector<std::string> files_;                     // the files of this start's matches
    std::map<std::string, std::string> characters_;      // and their characters, as text
    std::map<std::string, FcCharSet*> parsedCharacters_; // the kept ones, read
};

} // namespace platform::fontconfig
