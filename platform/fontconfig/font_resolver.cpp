#include "platform/fontconfig/font_resolver.h"

#include "platform/fontconfig/font_pattern.h"
#include "platform/fontconfig/full_configuration.h"

#include <algorithm>

namespace platform::fontconfig {

namespace {

std::string unparse(FcPattern* pattern) {
    FcChar8* text = FcNameUnparse(pattern);
    if (text == nullptr) {
        return {};
    }
    std::string result(reinterpret_cast<const char*>(text));
    FcStrFree(text);
    return result;
}

// What the back ends open and render a font by, without what only matching needed (its
// languages, names in other languages, foundry...): much quicker to read back. Its characters
// are kept once for its file (fileCharacters).
std::string keptText(FcPattern* match) {
    FcPattern* kept = FcPatternDuplicate(match);
    for (const char* object : {FC_LANG, FC_FAMILYLANG, FC_STYLELANG, FC_FULLNAME, FC_FULLNAMELANG,
                               FC_CAPABILITY, FC_FOUNDRY, FC_POSTSCRIPT_NAME, FC_NAMELANG,
                               FC_FONTVERSION, FC_PRGNAME, FC_FONT_FEATURES, FC_CHARSET}) {
        FcPatternDel(kept, object);
    }
    std::string text = unparse(kept);
    FcPatternDestroy(kept);
    return text;
}

std::string fileOf(FcPattern* pattern) {
    FcChar8* file = nullptr;
    return FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch
               ? std::string(reinterpret_cast<const char*>(file))
               : std::string();
}

// A pattern of the match's characters alone, as text.
std::string fileCharacters(FcPattern* match) {
    FcCharSet* characters = nullptr;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) != FcResultMatch) {
        return {};
    }
    FcPattern* alone = FcPatternCreate();
    FcPatternAddCharSet(alone, FC_CHARSET, characters);
    std::string text = unparse(alone);
    FcPatternDestroy(alone);
    return text;
}

std::string styleKey(const FontRequest& request) {
    return toUtf8(request.family) + "|" + std::to_string(request.weight) + "|" +
           (request.italic ? "italic" : "roman");
}

// The match of a family and style at another pixel size: its point size follows, as fontconfig
// works it out from the pixel size, the DPI and the scale.
void resize(FcPattern* pattern, int pixelSize) {
    double dpi = 75.0;
    double scale = 1.0;
    FcPatternGetDouble(pattern, FC_DPI, 0, &dpi);
    FcPatternGetDouble(pattern, FC_SCALE, 0, &scale);
    FcPatternDel(pattern, FC_PIXEL_SIZE);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, static_cast<double>(pixelSize));
    if (dpi > 0.0 && scale > 0.0) {
        FcPatternDel(pattern, FC_SIZE);
        FcPatternAddDouble(pattern, FC_SIZE, pixelSize / dpi * 72.0 / scale);
    }
}

} // namespace

std::string fontRequestKey(const FontRequest& request) {
    return styleKey(request) + "|" + std::to_string(request.pixelSize);
}

FontResolver::FontResolver(const std::string& name, DisplayDefaults defaults, OtherUsers others)
    : path_(resolvedFontsPath(name)), defaults_(std::move(defaults)), others_(others) {
    FcPattern* empty = FcPatternCreate();
    defaults_(empty);
    displayDefaults_ = unparse(empty);
    FcPatternDestroy(empty);
    // The kept file read, and fontconfig's full start made where it does not stand, while the
    // program does the rest of its start: from main() (startFontPreparation), else from here.
    preparation_ = takeFontPreparation(name);
    if (!preparation_) {
        preparation_ = std::make_unique<FontPreparation>(name);
    }
}

FontResolver::~FontResolver() {
    preparation_.reset();
    for (auto& entry : byStyle_) {
        FcPatternDestroy(entry.second);
    }
    for (auto& entry : unwrittenMatches_) {
        FcPatternDestroy(entry.second);
    }
    for (auto& entry : parsedCharacters_) {
        if (entry.second != nullptr) {
            FcCharSetDestroy(entry.second);
        }
    }
}

void FontResolver::readKept() {
    if (read_) {
        return;
    }
    read_ = true;
    kept_ = preparation_->takeKept();
    if (kept_ && kept_->dependencies.settings != fontSettings(displayDefaults_)) {
        kept_.reset(); // another display, DPI, locale...: the configuration is loaded here
    }
    if (kept_ && others_ == OtherUsers::NoOne) {
        // Whatever asks fontconfig for its configuration from here on gets an empty one, not
        // the full start.
        FcConfig* empty = FcConfigCreate();
        FcConfigSetCurrent(empty);
        FcConfigDestroy(empty);
    }
}

FcPattern* FontResolver::match(const FontRequest& request) {
    readKept();
    const std::string key = fontRequestKey(request);
    if (!configured_ && kept_) {
        if (const auto it = kept_->patterns.find(key); it != kept_->patterns.end()) {
            if (FcPattern* pattern =
                    FcNameParse(reinterpret_cast<const FcChar8*>(it->second.c_str()))) {
                if (FcCharSet* characters = keptCharacters(fileOf(pattern))) {
                    FcPatternAddCharSet(pattern, FC_CHARSET, characters);
                }
                lastWasKept_ = true;
                return pattern;
            }
        }
    }
    lastWasKept_ = false;
    return matchFully(request);
}

FcCharSet* FontResolver::keptCharacters(const std::string& file) {
    if (const auto it = parsedCharacters_.find(file); it != parsedCharacters_.end()) {
        return it->second;
    }
    FcCharSet* characters = nullptr;
    if (const auto it = kept_->characters.find(file); it != kept_->characters.end()) {
        if (FcPattern* alone = FcNameParse(reinterpret_cast<const FcChar8*>(it->second.c_str()))) {
            FcCharSet* parsed = nullptr;
            if (FcPatternGetCharSet(alone, FC_CHARSET, 0, &parsed) == FcResultMatch) {
                characters = FcCharSetCopy(parsed);
            }
            FcPatternDestroy(alone);
        }
    }
    parsedCharacters_.emplace(file, characters);
    return characters;
}

FcPattern* FontResolver::matchFully(const FontRequest& request) {
    loadConfiguration();
    const std::string key = fontRequestKey(request);
    const std::string style = styleKey(request);
    FcPattern* result = nullptr;
    if (const auto it = byStyle_.find(style); it != byStyle_.end()) {
        result = FcPatternDuplicate(it->second);
        resize(result, request.pixelSize);
    } else {
        FcPattern* pattern = createFontPattern(request);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        defaults_(pattern);
        FcResult outcome = FcResultNoMatch;
        result = FcFontMatch(nullptr, pattern, &outcome);
        FcPatternDestroy(pattern);
        if (result == nullptr) {
            return nullptr;
        }
        byStyle_.emplace(style, FcPatternDuplicate(result));
    }
    // Made into text only when written, after the window is on screen.
    if (FcPattern*& unwritten = unwrittenMatches_[key]; unwritten == nullptr) {
        unwritten = FcPatternDuplicate(result);
    }
    unwritten_ = true;
    if (keeping_) {
        write();
    }
    return result;
}

FcPattern* FontResolver::matchName(const char* name) {
    readKept();
    loadConfiguration();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (pattern == nullptr) {
        return nullptr;
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    defaults_(pattern);
    FcResult outcome = FcResultNoMatch;
    FcPattern* result = FcFontMatch(nullptr, pattern, &outcome);
    FcPatternDestroy(pattern);
    return result;
}

void FontResolver::distrust() {
    kept_.reset();
}

void FontResolver::loadConfiguration() {
    if (configured_) {
        return;
    }
    configured_ = true;
    // A request that was not kept: what was kept still stands (nothing changed), and is written
    // again with this start's new matches.
    if (kept_) {
        for (const auto& [key, text] : kept_->patterns) {
            matched_.emplace(key, text);
            if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(text.c_str()))) {
                files_.push_back(fileOf(pattern));
                FcPatternDestroy(pattern);
            }
        }
        characters_.insert(kept_->characters.begin(), kept_->characters.end());
        kept_.reset();
    }
    FcConfig* config = preparation_->takeConfiguration();
    if (config == nullptr) {
        config = loadFullConfiguration();
    }
    if (config != nullptr) {
        FcConfigSetCurrent(config);
        FcConfigDestroy(config);
    }
}

void FontResolver::keep() {
    keeping_ = true;
    if (unwritten_) {
        write();
    }
}

void FontResolver::write() {
    unwritten_ = false;
    for (auto& [key, match] : unwrittenMatches_) {
        if (const std::string file = fileOf(match); !file.empty()) {
            files_.push_back(file);
            if (characters_.count(file) == 0) {
                characters_[file] = fileCharacters(match);
            }
        }
        matched_[key] = keptText(match);
        FcPatternDestroy(match);
    }
    unwrittenMatches_.clear();
    if (!configured_ || matched_.empty()) {
        return; // nothing new: the kept file still stands
    }
    std::sort(files_.begin(), files_.end());
    files_.erase(std::unique(files_.begin(), files_.end()), files_.end());
    ResolvedFonts fonts{collectDependencies(FcConfigGetCurrent(), displayDefaults_, files_),
                        matched_, characters_};
    writeResolvedFonts(path_, fonts);
}

} // namespace platform::fontconfig
