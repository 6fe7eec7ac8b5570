#include "platform/fontconfig/font_preparation.h"

#include "platform/fontconfig/full_configuration.h"

#include <system_error>

namespace platform::fontconfig {

namespace {

std::unique_ptr<FontPreparation>& started() {
    static std::unique_ptr<FontPreparation> preparation;
    return preparation;
}

} // namespace

FontPreparation::FontPreparation(const std::string& name) : name_(name) {
    try {
        thread_ = std::thread([this] { prepare(); });
    } catch (const std::system_error&) {
        prepare();
    }
}

FontPreparation::~FontPreparation() {
    wait();
    if (configuration_ != nullptr) {
        FcConfigDestroy(configuration_);
    }
}

void FontPreparation::prepare() {
    kept_ = readResolvedFonts(resolvedFontsPath(name_));
    if (kept_ && !filesUnchanged(kept_->dependencies)) {
        kept_.reset();
    }
    if (!kept_) {
        configuration_ = loadFullConfiguration();
    }
}

void FontPreparation::wait() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::optional<ResolvedFonts> FontPreparation::takeKept() {
    wait();
    return std::move(kept_);
}

FcConfig* FontPreparation::takeConfiguration() {
    wait();
    FcConfig* configuration = configuration_;
    configuration_ = nullptr;
    return configuration;
}

void startFontPreparation(const std::string& name) {
    started() = std::make_unique<FontPreparation>(name);
}

std::unique_ptr<FontPreparation> takeFontPreparation(const std::string& name) {
    if (started() && started()->name() == name) {
        return std::move(started());
    }
    return nullptr;
}

} // namespace platform::fontconfig
