// The parts of the Linux back end that need no display: the system stand-ins, the choice of
// DPI, the fonts fontconfig picks, and the message box's layout.
#include "platform/linux/fonts.h"
#include "platform/linux/linux_system.h"
#include "platform/linux/message_box_form.h"
#include "platform/linux/x11_backend.h"
#include "platform/renderer.h"
#include "platform/runtime_error.h"
#include "platform/testing/recording_canvas.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Fontconfig's caches go when the tests are done, as they do when the program ends.
class FontconfigEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { FcFini(); }
};
const auto* const fontconfigEnvironment =
    ::testing::AddGlobalTestEnvironment(new FontconfigEnvironment);

using platform::Text;
using platform::TextView;
using platform::linux_backend::MessageBoxForm;
using platform::linux_backend::X11Backend;
using platform::testing::RecordingCanvas;

// Sets an environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

  private:
    std::string name_;
    std::optional<std::string> old_;
};

TEST(LinuxSystem, ExecutableFolderIsTheFolderOfThisProgramWithoutClosingSeparator) {
    const Text folder = platform::linux_system::executableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), u'/');
    const std::filesystem::path path(platform::toUtf8(folder));
    EXPECT_TRUE(std::filesystem::is_regular_file(path / "pravelon_linux_tests"));
    EXPECT_TRUE(path.is_absolute());
}

TEST(LinuxSystem, TodayIsTheLocalDateWithoutTimeOfDay) {
    const platform::Date today = platform::linux_system::today();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    EXPECT_EQ(today, platform::dateOnly(today));
    EXPECT_EQ(platform::civilDateOf(today),
              (platform::CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}));
}

TEST(LinuxSystem, DatesFollowTheLocaleShortForm) {
    // The C locale writes dates as %m/%d/%y.
    const ScopedEnv locale("LC_ALL", "C");
    X11Backend backend; // not connected: the system stand-ins need no display
    const platform::Date christmas = platform::makeDate({2026, 12, 24});
    EXPECT_EQ(backend.dateToText(christmas), u"12/24/26");
    EXPECT_EQ(backend.dateFromText(u"12/24/26"), christmas);
    // Two-digit years fall in 1930..2029.
    EXPECT_EQ(backend.dateFromText(u"01/02/30"), platform::makeDate({1930, 1, 2}));
    EXPECT_THROW(backend.dateFromText(u"not a date"), platform::RuntimeError);
}

TEST(LinuxSystem, ThereIsNoWindowsDirectory) {
    X11Backend backend;
    char buffer[260] = "untouched";
    EXPECT_EQ(backend.windowsDirectoryA(buffer, sizeof buffer), 0u);
    EXPECT_EQ(backend.toAnsi(u"è«»"), "\xE8\xAB\xBB"); // Windows-1252
}

TEST(LinuxSystem, MessageBoxWithoutDisplayGoesToStandardErrorVerbatim) {
    X11Backend backend;
    ::testing::internal::CaptureStderr();
    backend.messageBox(u" ERRORE 52/0: %s %n%d\rRegistrare la situazione", 48, u"VARELO");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "VARELO:  ERRORE 52/0: %s %n%d\nRegistrare la situazione\n");
}

struct DpiCase {
    const char* name;
    std::optional<std::string_view> override;
    std::optional<std::string_view> xftDpi;
    int widthPixels;
    int widthMillimetres;
    int expected;
};

class ChooseDpi : public ::testing::TestWithParam<DpiCase> {};

TEST_P(ChooseDpi, PicksTheFirstSensibleSource) {
    const DpiCase& c = GetParam();
    EXPECT_EQ(
        platform::linux_system::chooseDpi(c.override, c.xftDpi, c.widthPixels, c.widthMillimetres),
        c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ChooseDpi,
    ::testing::Values(DpiCase{"nothing_known", std::nullopt, std::nullopt, 0, 0, 96},
                      DpiCase{"physical_96", std::nullopt, std::nullopt, 1280, 339, 96},
                      DpiCase{"physical_144", std::nullopt, std::nullopt, 1920, 339, 144},
                      DpiCase{"physical_absurd", std::nullopt, std::nullopt, 1280, 10, 96},
                      DpiCase{"xft_over_physical", std::nullopt, "120", 1920, 339, 120},
                      DpiCase{"xft_fraction", std::nullopt, "143.9", 1280, 339, 144},
                      DpiCase{"override_over_all", "144", "120", 1280, 339, 144},
                      DpiCase{"override_garbage", "lots", "120", 1280, 339, 120},
                      DpiCase{"override_out_of_range", "2000", std::nullopt, 1280, 339, 96},
                      DpiCase{"xft_garbage", std::nullopt, "abc", 1920, 339, 144}),
    [](const auto& info) { return std::string(info.param.name); });

struct FontCase {
    const char16_t* family;
    int weight;
    bool italic;
    std::vector<std::string> acceptedFamilies;
    const char* style;
};

TEST(Fonts, EachDesignFamilyFindsItselfOrItsChosenTwin) {
    const FontCase cases[] = {
        {u"Times New Roman", 700, false, {"Times New Roman", "Liberation Serif"}, "Bold"},
        {u"Times New Roman", 700, true, {"Times New Roman", "Liberation Serif"}, "Bold Italic"},
        {u"Times New Roman", 400, false, {"Times New Roman", "Liberation Serif"}, "Regular"},
        {u"Arial", 700, false, {"Arial", "Liberation Sans"}, "Bold"},
        {u"Arial", 400, false, {"Arial", "Liberation Sans"}, "Regular"},
        {u"Elephant", 700, true, {"Elephant", "C059"}, "Bold Italic"},
    };
    for (const FontCase& c : cases) {
        const platform::FontRequest request{c.family, 15, c.weight, c.italic};
        const auto matched = platform::linux_backend::matchFont(request);
        SCOPED_TRACE(platform::toUtf8(c.family) + " -> " + matched.family + " " + matched.style +
                     " (" + matched.file + ")");
        EXPECT_NE(std::find(c.acceptedFamilies.begin(), c.acceptedFamilies.end(), matched.family),
                  c.acceptedFamilies.end());
        if (matched.family != platform::toUtf8(c.family)) {
            EXPECT_EQ(matched.style, c.style);
        }
    }
}

// The message box, laid out and painted by the renderer on a recording canvas.
class MessageBoxLayout : public ::testing::TestWithParam<int> {
  protected:
    int dpi() const { return GetParam(); }

    // Paints the box; returns the renderer for its rectangles.
    std::unique_ptr<platform::FormRenderer> paint(const MessageBoxForm& box,
                                                  RecordingCanvas& canvas) {
        auto renderer = std::make_unique<platform::FormRenderer>(
            box.form(), dpi(), [this](platform::ImageId id, int, int) -> const platform::Image* {
                return id == platform::ImageId::Exclamation ? &sign_ : nullptr;
            });
        renderer->paint(canvas, platform::RenderState{});
        return renderer;
    }

    platform::Image sign_{32, 32, std::vector<std::uint32_t>(32 * 32, 0xFFFFCC00u)};

    int controlsOfKind(const MessageBoxForm& box, platform::ControlKind kind) {
        int count = 0;
        for (const auto& control : box.form().controls) {
            count += control.kind == kind ? 1 : 0;
        }
        return count;
    }
};

TEST_P(MessageBoxLayout, EachLineBreakStartsALineAndEveryLineShowsWhole) {
    RecordingCanvas measure(4000, 4000);
    const Text text = u" ERRORE 52/0: Nome o numero di file non valido\rRegistrare la situazione "
                      u"e CHIAMARE L'ASSISTENZA!\nterza riga\r\nquarta";
    const MessageBoxForm box(measure, text, u"VARELO", dpi());
    ASSERT_EQ(box.lines(), (std::vector<Text>{
                               u" ERRORE 52/0: Nome o numero di file non valido",
                               u"Registrare la situazione e CHIAMARE L'ASSISTENZA!",
                               u"terza riga",
                               u"quarta",
                           }));
    EXPECT_EQ(box.form().caption, u"VARELO");
    EXPECT_EQ(controlsOfKind(box, platform::ControlKind::Label), 4);
    EXPECT_EQ(controlsOfKind(box, platform::ControlKind::Picture), 1);

    RecordingCanvas canvas(4000, 4000);
    const auto renderer = paint(box, canvas);
    int previousTop = -1;
    for (const Text& line : box.lines()) {
        const auto drawn = canvas.textsOf(line);
        ASSERT_EQ(drawn.size(), 1u) << platform::toUtf8(line) << " is not drawn whole";
        EXPECT_GT(drawn[0].rect.y, previousTop) << "lines out of order";
        EXPECT_LE(drawn[0].rect.right(), renderer->clientWidth());
        // The clip in force lets the whole run show.
        EXPECT_EQ(platform::intersect(drawn[0].clip, drawn[0].rect), drawn[0].rect);
        previousTop = drawn[0].rect.y;
    }
    EXPECT_EQ(canvas.images().size(), 1u) << "the exclamation sign";
}

TEST_P(MessageBoxLayout, OneOkButtonBelowTheTextThatTheClickFinds) {
    RecordingCanvas measure(4000, 4000);
    const MessageBoxForm box(measure, u"uno\rdue\rtre", u"VARELO", dpi());
    RecordingCanvas canvas(4000, 4000);
    const auto renderer = paint(box, canvas);
    const int button = renderer->find(box.form().clickControl);
    ASSERT_GE(button, 0);
    EXPECT_EQ(box.form().controls[static_cast<std::size_t>(button)].kind,
              platform::ControlKind::Button);
    EXPECT_EQ(box.form().controls[static_cast<std::size_t>(button)].caption, u"OK");
    EXPECT_EQ(controlsOfKind(box, platform::ControlKind::Button), 1);
    const platform::PixelRect rect = renderer->controlRect(button);
    EXPECT_EQ(renderer->buttonAt(rect.x + rect.width / 2, rect.y + rect.height / 2), button);
    EXPECT_LE(rect.bottom(), renderer->clientHeight());
    // Centred, and below every line of text.
    EXPECT_LE(std::abs(rect.x + rect.width / 2 - renderer->clientWidth() / 2), 1);
    for (const auto& drawn : canvas.texts()) {
        if (drawn.text != u"OK") {
            EXPECT_LE(drawn.rect.bottom(), rect.y);
        }
    }
}

TEST_P(MessageBoxLayout, TextIsOnlyDrawnNeverInterpreted) {
    RecordingCanvas measure(4000, 4000);
    const Text text = u"%s%s%n %d {0} \\n \u00e8\u00ab\u00bb";
    const MessageBoxForm box(measure, text, u"%s", dpi());
    EXPECT_EQ(box.lines(), std::vector<Text>{text});
    EXPECT_EQ(box.form().caption, u"%s");
}

TEST_P(MessageBoxLayout, ALineTooWideForTheScreenBreaksAtBlanks) {
    RecordingCanvas measure(4000, 4000);
    Text longLine;
    for (int i = 0; i < 60; ++i) {
        longLine += u"parola" + platform::decimal(i) + u" ";
    }
    const int maxWidth = 600 * dpi() / 96;
    const MessageBoxForm box(measure, longLine, u"VARELO", dpi(), maxWidth);
    ASSERT_GT(box.lines().size(), 1u);
    const platform::FormRenderer renderer(box.form(), dpi());
    EXPECT_LE(renderer.clientWidth(), maxWidth);
    Text joined;
    for (const Text& line : box.lines()) {
        EXPECT_NE(line.front(), u' ');
        joined += (joined.empty() ? u"" : u" ") + line;
    }
    EXPECT_EQ(joined, longLine);
    RecordingCanvas canvas(4000, 4000);
    renderer.paint(canvas, platform::RenderState{});
    for (const Text& line : box.lines()) {
        EXPECT_EQ(canvas.textsOf(line).size(), 1u) << platform::toUtf8(line);
    }
}

TEST_P(MessageBoxLayout, EmptyTextStillGivesABoxWithItsButton) {
    RecordingCanvas measure(4000, 4000);
    const MessageBoxForm box(measure, u"", u"", dpi());
    const platform::FormRenderer renderer(box.form(), dpi());
    EXPECT_GE(renderer.find(box.form().clickControl), 0);
    EXPECT_GT(renderer.clientWidth(), 0);
    EXPECT_GT(renderer.clientHeight(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dpi, MessageBoxLayout, ::testing::Values(96, 144));

} // namespace
