// The fonts kept between starts, through a real start of the font resolver (font_resolver_probe)
// in a home of each test's own: the kept file answers only while nothing it depends on changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> Requests = {"Arial:17:700:roman", "Times New Roman:24:700:italic"};

std::string aliasTo(const std::string& family) {
    return "<alias binding=\"strong\"><family>Arial</family><prefer><family>" + family +
           "</family></prefer></alias>";
}
const std::string NoHinting = "<match target=\"font\"><edit name=\"hintstyle\" mode=\"assign\">"
                              "<const>hintnone</const></edit></match>";

class KeptFonts : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pravelon-kept-fonts-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "home/.config");
        cacheHome_ = root_ / "home/.cache";
    }
    void TearDown() override { fs::remove_all(root_); }

    struct Start {
        int status = -1;
        std::vector<std::string> lines;
    };

    Start start(const std::vector<std::string>& requests = Requests) const {
        std::string command = "env -i HOME=" + (root_ / "home").string() +
                              " XDG_CACHE_HOME=" + cacheHome_.string() + " LANG=C.UTF-8 " +
                              PRAVELON_FONT_PROBE;
        for (const std::string& request : requests) {
            command += " '" + request + "'";
        }
        command += " 2>&1";
        Start result;
        std::FILE* output = popen(command.c_str(), "r");
        if (output == nullptr) {
            return result;
        }
        char line[4096];
        while (std::fgets(line, sizeof line, output) != nullptr) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') {
                text.pop_back();
            }
            result.lines.push_back(text);
        }
        result.status = pclose(output);
        return result;
    }

    fs::path keptFile() const { return cacheHome_ / "pravelon/fonts-probe"; }

    void writeUserConfiguration(const std::string& rules) const {
        fs::create_directories(root_ / "home/.config/fontconfig");
        std::ofstream(root_ / "home/.config/fontconfig/fonts.conf")
            << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM "
               "\"urn:fontconfig:fonts.dtd\">\n"
            << "<fontconfig>" << rules << "</fontconfig>\n";
    }

    fs::path root_;
    fs::path cacheHome_;
};

// Each line with its "kept"/"matched" word taken out: what was resolved.
std::vector<std::string> answers(const std::vector<std::string>& lines) {
    std::vector<std::string> result;
    for (std::string line : lines) {
        for (const char* word : {" kept ", " matched "}) {
            if (const auto at = line.find(word); at != std::string::npos) {
                line.replace(at, std::string(word).size(), " ");
            }
        }
        result.push_back(line);
    }
    return result;
}

bool allSay(const std::vector<std::string>& lines, const std::string& word) {
    for (const std::string& line : lines) {
        if (line.find(" " + word + " ") == std::string::npos) {
            return false;
        }
    }
    return !lines.empty();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

TEST_F(KeptFonts, SecondStartAnswersFromTheKeptFileWithTheSameFonts) {
    const Start first = start();
    ASSERT_EQ(first.status, 0) << joined(first.lines);
    EXPECT_TRUE(allSay(first.lines, "matched")) << joined(first.lines);
    ASSERT_TRUE(fs::exists(keptFile()));
    const Start second = start();
    ASSERT_EQ(second.status, 0) << joined(second.lines);
    EXPECT_TRUE(allSay(second.lines, "kept")) << joined(second.lines);
    EXPECT_EQ(answers(second.lines), answers(first.lines));
}

TEST_F(KeptFonts, RequestNotKeptIsMatchedAndKeptFromThenOn) {
    ASSERT_EQ(start().status, 0);
    const std::vector<std::string> more = {Requests[0], "Arial:30:400:roman"};
    const Start second = start(more);
    ASSERT_EQ(second.lines.size(), 2u) << joined(second.lines);
    EXPECT_NE(second.lines[0].find(" kept "), std::string::npos) << joined(second.lines);
    EXPECT_NE(second.lines[1].find(" matched "), std::string::npos) << joined(second.lines);
    const Start third = start(more);
    EXPECT_TRUE(allSay(third.lines, "kept")) << joined(third.lines);
    EXPECT_EQ(answers(third.lines), answers(second.lines));
}

// A family and style is matched once; its other sizes must be what matching them would give.
TEST_F(KeptFonts, AnotherSizeOfAStyleIsWhatItsOwnMatchGives) {
    const Start both = start({"Arial:17:700:roman", "Arial:26:700:roman"});
    fs::remove(keptFile());
    const Start alone = start({"Arial:26:700:roman"});
    ASSERT_EQ(both.lines.size(), 2u) << joined(both.lines);
    ASSERT_EQ(alone.lines.size(), 1u) << joined(alone.lines);
    EXPECT_EQ(answers({both.lines[1]}), answers(alone.lines));
    EXPECT_NE(alone.lines[0].find("pixelsize=26 "), std::string::npos) << alone.lines[0];
}

TEST_F(KeptFonts, ChangedUserConfigurationIsObeyedAtTheNextStart) {
    struct Case {
        const char* name;
        std::string rules;
        std::string expected; // in the first request's answer
    };
    const Case cases[] = {
        {"an alias to another family", aliasTo("C059"), "family=C059 "},
        {"a hinting change", NoHinting, "hintstyle=0 "},
        {"both", aliasTo("C059") + NoHinting, "family=C059 hintstyle=0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_ / "home/.config/fontconfig");
        fs::remove_all(cacheHome_);
        const Start before = start();
        ASSERT_EQ(before.status, 0) << joined(before.lines);
        ASSERT_TRUE(allSay(start().lines, "kept"));
        ASSERT_EQ(before.lines[0].find(c.expected), std::string::npos) << before.lines[0];

        writeUserConfiguration(c.rules);
        const Start after = start();
        ASSERT_EQ(after.status, 0) << joined(after.lines);
        EXPECT_TRUE(allSay(after.lines, "matched")) << joined(after.lines);
        EXPECT_NE(after.lines[0].find(c.expected), std::string::npos) << after.lines[0];
        const Start again = start();
        EXPECT_TRUE(allSay(again.lines, "kept")) << joined(again.lines);
        EXPECT_EQ(answers(again.lines), answers(after.lines));

        // Taking it away again is a change too.
        fs::remove(root_ / "home/.config/fontconfig/fonts.conf");
        EXPECT_EQ(answers(start().lines), answers(before.lines));
    }
}

TEST_F(KeptFonts, DamagedFileIsIgnoredAndWrittenAgain) {
    struct Case {
        const char* name;
        void (*damage)(std::string& text);
    };
    const Case cases[] = {
        {"truncated", [](std::string& text) { text.resize(text.size() / 2); }},
        {"cut before its last line", [](std::string& text) { text.resize(text.rfind("end")); }},
        {"one byte changed", [](std::string& text) { text[text.size() / 3] ^= 0x01; }},
        {"empty", [](std::string& text) { text.clear(); }},
        {"another format", [](std::string& text) { text.replace(0, 1, "q"); }},
        {"a line of no known kind",
         [](std::string& text) { text.insert(text.find('\n') + 1, "what\tever\n"); }},
    };
    const Start first = start();
    ASSERT_EQ(first.status, 0) << joined(first.lines);
    std::stringstream original;
    original << std::ifstream(keptFile()).rdbuf();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = original.str();
        c.damage(text);
        std::ofstream(keptFile(), std::ios::trunc) << text;
        const Start damaged = start();
        ASSERT_EQ(damaged.status, 0) << joined(damaged.lines);
        EXPECT_TRUE(allSay(damaged.lines, "matched")) << joined(damaged.lines);
        EXPECT_EQ(answers(damaged.lines), answers(first.lines));
        EXPECT_TRUE(allSay(start().lines, "kept"));
    }
}

TEST_F(KeptFonts, StartGoesOnWhereNothingCanBeKept) {
    std::ofstream(root_ / "not-a-folder") << "x";
    cacheHome_ = root_ / "not-a-folder";
    for (int i = 0; i < 2; ++i) {
        const Start run = start();
        ASSERT_EQ(run.status, 0) << joined(run.lines);
        EXPECT_TRUE(allSay(run.lines, "matched")) << joined(run.lines);
    }
}

} // namespace
