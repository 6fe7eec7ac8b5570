// fontconfig's full start as the program makes it gives what fontconfig's own start gives: the
// same configuration files, font folders and matches, whatever the user's configuration or the
// lack of one.
#include "platform/fontconfig/full_configuration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::fontconfig::loadFullConfiguration;

std::vector<std::string> listed(FcStrList* list) {
    std::vector<std::string> items;
    if (list != nullptr) {
        while (FcChar8* item = FcStrListNext(list)) {
            items.emplace_back(reinterpret_cast<const char*>(item));
        }
        FcStrListDone(list);
    }
    return items;
}

// Everything of a configuration that the program's fonts depend on, as text.
std::vector<std::string> described(FcConfig* config) {
    std::vector<std::string> lines;
    for (const std::string& file : listed(FcConfigGetConfigFiles(config))) {
        lines.push_back("file " + file);
    }
    for (const std::string& folder : listed(FcConfigGetFontDirs(config))) {
        lines.push_back("fonts " + folder);
    }
    for (const std::string& folder : listed(FcConfigGetCacheDirs(config))) {
        lines.push_back("cache " + folder);
    }
    for (const char* request :
         {"Arial:pixelsize=17:weight=200", "Times New Roman:italic:pixelsize=24", "sans-serif",
          "MS Sans Serif:pixelsize=11", "monospace:lang=it", "no such family:bold"}) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(request));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult outcome = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &outcome);
        FcChar8* text = match != nullptr ? FcNameUnparse(match) : nullptr;
        lines.push_back(std::string(request) + " => " +
                        (text != nullptr ? reinterpret_cast<const char*>(text) : "nothing"));
        FcStrFree(text);
        if (match != nullptr) {
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    return lines;
}

void write(const fs::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

const std::string Prologue =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n";

class FullConfiguration : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (fs::temp_directory_path() / "pravelon-full-configuration-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / ".config/fontconfig");
        setenv("HOME", root_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_CACHE_HOME");
        unsetenv("FONTCONFIG_FILE");
        unsetenv("FONTCONFIG_SYSROOT");
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

TEST_F(FullConfiguration, GivesWhatFontconfigsOwnStartGives) {
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& home);
    };
    const Case cases[] = {
        {"the system's configuration alone", [](const fs::path&) {}},
        {"a user's alias and hinting",
         [](const fs::path& home) {
             write(home / ".config/fontconfig/fonts.conf",
                   Prologue + "<fontconfig><alias binding=\"strong\"><family>Arial</family>"
                              "<prefer><family>C059</family></prefer></alias>"
                              "<match target=\"font\"><edit name=\"hintstyle\" "
                              "mode=\"assign\"><const>hintnone</const></edit></match>"
                              "</fontconfig>\n");
         }},
        {"a user's file that is not XML",
         [](const fs::path& home) {
             write(home / ".config/fontconfig/fonts.conf", "<fontconfig><alias>\n");
         }},
        {"FONTCONFIG_FILE naming a missing file",
         [](const fs::path& home) {
             setenv("FONTCONFIG_FILE", (home / "missing.conf").c_str(), 1);
         }},
        {"FONTCONFIG_SYSROOT without a configuration",
         [](const fs::path& home) { setenv("FONTCONFIG_SYSROOT", home.c_str(), 1); }},
        {"FONTCONFIG_FILE naming fonts but no cache folder",
         [](const fs::path& home) {
             write(home / "own.conf",
                   Prologue + "<fontconfig><dir>/usr/share/fonts</dir></fontconfig>\n");
             setenv("FONTCONFIG_FILE", (home / "own.conf").c_str(), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(root_);
        FcConfig* ours = loadFullConfiguration();
        FcConfig* theirs = FcInitLoadConfigAndFonts();
        ASSERT_NE(ours, nullptr);
        ASSERT_NE(theirs, nullptr);
        EXPECT_EQ(described(ours), described(theirs));
        FcConfigDestroy(ours);
        FcConfigDestroy(theirs);
        unsetenv("FONTCONFIG_FILE");
        unsetenv("FONTCONFIG_SYSROOT");
        fs::remove(root_ / ".config/fontconfig/fonts.conf");
    }
}

} // namespace
