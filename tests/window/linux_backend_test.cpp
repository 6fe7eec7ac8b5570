// The parts of the Linux back end that need no display: the system stand-ins, the choice of
// DPI, the fonts fontconfig picks, and the message box's layout; and, when the tests are run on
// an X display (on_display.py), the making of a window and its fonts.
#include "platform/accessibility/accessible_tree.h"
#include "platform/drawing/renderer.h"
#include "platform/drawing/text_layout.h"
#include "platform/fontconfig/font_pattern.h"
#include "platform/linux/linux_system.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/runtime_error.h"
#include "platform/testing/recording_canvas.h"
#include "platform/testing/scripted_backend.h"
#include "platform/x11/x11_backend.h"
#include "ui/QuadroBasePravel.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// After GoogleTest's header, which names a type None: the X headers define None as a macro.
#include "platform/linux/run_loop.h"
#include "platform/x11/drawing.h"
#include "platform/x11/form_window.h"
#include "platform/x11/program_pointer.h"
#include "platform/x11/x11_atspi_display.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_events.h"
#include "platform/x11/xft_canvas.h"
#include "tests/support/button_cases.h"
#include "tests/support/design_lines_sweep.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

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
using platform::testing::RecordingCanvas;
using platform::x11_backend::X11Backend;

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
    const auto localDate = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        return platform::CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    };
    // The clock is read on both sides: local midnight may pass in between.
    const platform::CivilDate before = localDate();
    const platform::Date today = platform::linux_system::today();
    const platform::CivilDate after = localDate();
    EXPECT_EQ(today, platform::dateOnly(today));
    const platform::CivilDate date = platform::civilDateOf(today);
    EXPECT_TRUE(date == before || date == after)
        << date.year << "-" << date.month << "-" << date.day;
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

// Every locale the system has (all of them where Debian's locales-all is installed): the
// program writes today's date and reads it back at start-up, so each locale's own form must
// read back what it writes.
TEST(LinuxSystem, EveryInstalledLocaleReadsBackTheDatesItWrites) {
    std::vector<std::string> locales;
    {
        FILE* listing = ::popen("locale -a", "r");
        ASSERT_NE(listing, nullptr) << "locale -a cannot be run";
        char line[256];
        while (std::fgets(line, sizeof line, listing) != nullptr) {
            std::string name(line);
            name.erase(name.find_last_not_of("\r\n") + 1);
            if (!name.empty()) {
                locales.push_back(name);
            }
        }
        ASSERT_EQ(::pclose(listing), 0) << "locale -a failed";
    }
    ASSERT_FALSE(locales.empty());
    const platform::Date dates[] = {platform::makeDate({2026, 12, 24}),
                                    platform::makeDate({1930, 1, 2}),
                                    platform::makeDate({2029, 12, 31}),
                                    platform::makeDate({2000, 2, 29}),
                                    platform::makeDate({100, 1, 1}),
                                    platform::makeDate({9999, 12, 31}),
                                    platform::makeDate({2026, 7, 5}, {18, 0, 0})};
    for (const std::string& name : locales) {
        const ScopedEnv locale("LC_ALL", name.c_str());
        X11Backend backend;
        const bool fourDigitYear = platform::linux_system::localeDateForm().fourDigitYear;
        for (const platform::Date date : dates) {
            const std::u16string written = backend.dateToText(date);
            const platform::CivilDate civil = platform::civilDateOf(date);
            const platform::Date expected =
                fourDigitYear || (civil.year >= 1930 && civil.year <= 2029)
                    ? platform::dateOnly(date)
                    : platform::makeDate(
                          {platform::expandTwoDigitYear(civil.year % 100), civil.month, civil.day});
            platform::Date read{};
            EXPECT_NO_THROW(read = backend.dateFromText(written))
                << name << ": " << platform::toUtf8(written);
            EXPECT_EQ(read, expected) << name << ": " << platform::toUtf8(written);
        }
    }
}

TEST(LinuxSystem, ReadingTheDateFormLeavesTheProcessLocaleAsItWas) {
    const ScopedEnv locale("LC_ALL", "C.UTF-8");
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const platform::ShortDateForm form = platform::linux_system::localeDateForm();
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    EXPECT_EQ(form.order, platform::DateOrder::MonthDayYear);
    EXPECT_EQ(form.separator, u'/');
    EXPECT_FALSE(form.fourDigitYear);
}

TEST(LinuxSystem, ALocaleThatDoesNotExistGivesTheCForm) {
    const ScopedEnv locale("LC_ALL", "xx_YY.NOWHERE");
    const platform::ShortDateForm form = platform::linux_system::localeDateForm();
    EXPECT_EQ(form.order, platform::DateOrder::MonthDayYear);
    EXPECT_EQ(form.separator, u'/');
    EXPECT_FALSE(form.fourDigitYear);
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

struct MatchedFont {
    std::string family;
    std::string style;
    std::string file;
};

// What fontconfig picks for a request, without a display (the X back end matches the same
// pattern with the display's defaults added).
MatchedFont matchFont(const platform::FontRequest& request) {
    FcPattern* pattern = platform::fontconfig::createFontPattern(request);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    MatchedFont matched;
    if (match == nullptr) {
        return matched;
    }
    FcChar8* value = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch) {
        matched.family = reinterpret_cast<const char*>(value);
    }
    if (FcPatternGetString(match, FC_STYLE, 0, &value) == FcResultMatch) {
        matched.style = reinterpret_cast<const char*>(value);
    }
    if (FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch) {
        matched.file = reinterpret_cast<const char*>(value);
    }
    FcPatternDestroy(match);
    return matched;
}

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
        const auto matched = matchFont(request);
        SCOPED_TRACE(platform::toUtf8(c.family) + " -> " + matched.family + " " + matched.style +
                     " (" + matched.file + ")");
        EXPECT_NE(std::find(c.acceptedFamilies.begin(), c.acceptedFamilies.end(), matched.family),
                  c.acceptedFamilies.end());
        if (matched.family != platform::toUtf8(c.family)) {
            EXPECT_EQ(matched.style, c.style);
        }
    }
}

// The tests below need an X server: they run only on a display of their own, which
// on_display.py starts and names in PRAVELON_TEST_DISPLAY, never on the one of the session
// they are started from.
class OnDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* own = std::getenv("PRAVELON_TEST_DISPLAY");
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(own != nullptr && display != nullptr && std::string(own) == display)
            << "run through on_display.py, on a display of its own";
        platform::x11_backend::installXErrorHandlers();
        ASSERT_TRUE(connection_.open()) << "the display " << display << " cannot be opened";
        drawing_ = std::make_unique<platform::x11_backend::Drawing>(connection_.display,
                                                                    connection_.screen);
        atspiDisplay_ = std::make_unique<platform::x11_backend::X11AtspiDisplay>(
            connection_.display, connection_.root);
        accessibility_ =
            std::make_unique<platform::linux_backend::AtspiBridge>(atspiDisplay_.get());
    }
    void TearDown() override {
        accessibility_.reset();
        drawing_.reset();
        connection_.close();
    }

    // What a window's owner is told.
    struct Owner : platform::x11_backend::FormWindow::Owner {
        int clicks = 0;
        int closes = 0;
        void onClicked() override { ++clicks; }
        void onCloseAsked() override { ++closes; }
        void onDestroyed() override {}
        void onMapped() override {}
    };

    // A window of 100 x 100 pixels at 96 DPI, with nothing on it.
    std::unique_ptr<platform::x11_backend::FormWindow> makeWindow() {
        form_.name = u"Vuoto";
        form_.caption = u"Vuoto";
        form_.background = platform::Rgb{192, 192, 192};
        form_.clientWidth = 1500;
        form_.clientHeight = 1500;
        return makeWindow(form_);
    }
    std::unique_ptr<platform::x11_backend::FormWindow>
    makeWindow(const platform::FormDescription& form, bool escapeCloses = false) {
        return std::make_unique<platform::x11_backend::FormWindow>(
            connection_, *drawing_, *accessibility_, form,
            platform::x11_backend::FormWindowPlacement{
                form.caption, 0, false, 0, 0, platform::WindowSettings{escapeCloses, false}},
            owner_);
    }

    // An id no client was given.
    static constexpr XID Unknown = 0x1fffffff;

    platform::x11_backend::X11Connection connection_;
    std::unique_ptr<platform::x11_backend::Drawing> drawing_;
    std::unique_ptr<platform::x11_backend::X11AtspiDisplay> atspiDisplay_;
    std::unique_ptr<platform::linux_backend::AtspiBridge> accessibility_;
    Owner owner_;
    platform::FormDescription form_;
};

TEST_F(OnDisplay, AWindowTheServerCannotMakeFailsTheLoadWithError7) {
    const Window root = connection_.root;
    connection_.root = Unknown; // the server refuses a window under it
    try {
        makeWindow();
        ADD_FAILURE() << "a window that the server refused counted as made";
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.number(), platform::error_number::OutOfMemory);
    }
    connection_.root = root;
    const auto window = makeWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->id(), 0u);
    EXPECT_EQ(window->width(), 100);
    EXPECT_EQ(window->height(), 100);
}

// The X events each piece of the button table's input comes as: a repeat is a key pressed again
// while it is down, or one already down when the focus came (KeymapNotify).
class XInput {
  public:
    XInput(Display* display, Window window) : display_(display), window_(window) {}

    std::vector<XEvent> events(const button_cases::ButtonEvent& input) {
        using Kind = button_cases::ButtonEvent::Kind;
        std::vector<XEvent> out;
        XEvent event{};
        event.xany.display = display_;
        event.xany.window = window_;
        switch (input.kind) {
        case Kind::PointerDown:
        case Kind::PointerUp:
            event.xbutton.type = input.kind == Kind::PointerDown ? ButtonPress : ButtonRelease;
            event.xbutton.button = Button1;
            event.xbutton.x = input.x;
            event.xbutton.y = input.y;
            break;
        case Kind::PointerMove:
            event.xmotion.type = MotionNotify;
            event.xmotion.x = input.x;
            event.xmotion.y = input.y;
            break;
        case Kind::KeyDown:
        case Kind::KeyUp: {
            const KeyCode code = keyCode(input.key);
            if (input.kind == Kind::KeyDown && input.repeat && down_.insert(code).second) {
                XEvent keymap{};
                keymap.xkeymap.type = KeymapNotify;
                keymap.xkeymap.display = display_;
                keymap.xkeymap.window = window_;
                keymap.xkeymap.key_vector[code / 8] = static_cast<char>(1 << (code % 8));
                out.push_back(keymap);
            } else if (input.kind == Kind::KeyDown) {
                down_.insert(code);
            } else {
                down_.erase(code);
            }
            event.xkey.type = input.kind == Kind::KeyDown ? KeyPress : KeyRelease;
            event.xkey.keycode = code;
            break;
        }
        case Kind::FocusLost:
            event.xfocus.type = FocusOut;
            event.xfocus.mode = NotifyNormal;
            event.xfocus.detail = NotifyNonlinear;
            down_.clear();
            break;
        }
        out.push_back(event);
        return out;
    }

  private:
    KeyCode keyCode(platform::ButtonKey key) const {
        const KeySym symbol = key == platform::ButtonKey::Space   ? XK_space
                              : key == platform::ButtonKey::Enter ? XK_Return
                                                                  : XK_a;
        return XKeysymToKeycode(display_, symbol);
    }

    Display* display_;
    Window window_;
    std::set<KeyCode> down_;
};

TEST_F(OnDisplay, TheWindowPlaysTheButtonTableFromItsXEvents) {
    connection_.dpi = button_cases::Dpi;
    const platform::FormDescription form = button_cases::form(nullptr);
    for (const button_cases::Case& c : button_cases::cases()) {
        SCOPED_TRACE(c.name);
        owner_.clicks = 0;
        const auto window = makeWindow(form);
        XInput input(connection_.display, window->id());
        int step = 0;
        for (const button_cases::Step& expected : c.steps) {
            SCOPED_TRACE("step " + std::to_string(++step));
            for (const XEvent& event : input.events(expected.event)) {
                window->handle(event);
            }
            EXPECT_EQ(window->buttonPressed(), expected.pressed);
            EXPECT_EQ(owner_.clicks, expected.clicked ? 1 : 0);
            owner_.clicks = 0;
        }
    }
}

// The X connection as the run loop's source: each event goes to its window's handler, the
// KeymapNotify that names no window to the window whose FocusIn it follows, the rest elsewhere.
TEST_F(OnDisplay, TheConnectionHandsEachEventToItsWindowAndTheKeymapToTheFocusedOne) {
    Display* display = connection_.display;
    const auto window = makeWindow();
    XSelectInput(display, window->id(), StructureNotifyMask | FocusChangeMask | KeymapStateMask);
    std::vector<int> mine;
    std::vector<int> others;
    platform::x11_backend::X11EventSource events(display);
    events.route(window->id(), [&](const XEvent& event) {
        mine.push_back(event.type);
        if (event.type == MapNotify) {
            XSetInputFocus(display, window->id(), RevertToParent, CurrentTime);
        }
        if (event.type == KeymapNotify) {
            EXPECT_EQ(event.xkeymap.window, window->id());
        }
    });
    events.routeOthers([&](const XEvent& event) { others.push_back(event.type); });
    platform::linux_backend::RunLoop loop;
    loop.add(events);
    XMapWindow(display, window->id());
    auto came = [](const std::vector<int>& types, int type) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    ASSERT_TRUE(loop.run([&] { return came(mine, KeymapNotify) || came(others, KeymapNotify); }));
    ASSERT_TRUE(came(mine, KeymapNotify)) << "the keymap went elsewhere";
    const auto focus = std::find(mine.begin(), mine.end(), FocusIn);
    ASSERT_NE(focus, mine.end());
    EXPECT_EQ(std::next(focus), std::find(mine.begin(), mine.end(), KeymapNotify));

    // Once unrouted, its events are the others'.
    events.unroute(window->id());
    XUnmapWindow(display, window->id());
    ASSERT_TRUE(loop.run([&] { return came(others, UnmapNotify); }));
    loop.remove(events);
}

// Events that Xlib reads into its queue after the drain (a flush, another part's round trip)
// are handed on at once: the loop does not sleep on them. A window destroyed while a box is up
// was left on screen this way, the program waiting for more input.
TEST_F(OnDisplay, EventsQueuedAfterTheDrainAreHandedOnWithoutWaitingForMore) {
    Display* display = connection_.display;
    const auto window = makeWindow();
    XSelectInput(display, window->id(), StructureNotifyMask);
    XMapWindow(display, window->id());
    XSync(display, False);
    bool destroyed = false;
    platform::x11_backend::X11EventSource events(display);
    events.route(window->id(), [&](const XEvent& event) {
        window->handle(event);
        destroyed = destroyed || event.type == DestroyNotify;
    });
    // Runs after the X source: destroys the window and waits for the server's answer, which
    // reads the DestroyNotify into Xlib's queue. Nothing else comes on the connection.
    struct RoundTrip : platform::linux_backend::EventSource {
        Display* display;
        Window window;
        bool done = false;
        void beforeSleep(const std::function<bool()>&) override {
            if (!done) {
                done = true;
                XDestroyWindow(display, window);
                XSync(display, False);
            }
        }
        void watch(std::vector<pollfd>&,
                   std::optional<platform::linux_backend::LoopClock::time_point>&) override {}
        void dispatch(std::span<const pollfd>) override {}
    } roundTrip;
    roundTrip.display = display;
    roundTrip.window = window->id();
    platform::linux_backend::RunLoop loop;
    loop.add(events);
    loop.add(roundTrip);
    // The limit only ends a loop that sleeps on the queued event, which fails the test.
    const auto limit = platform::linux_backend::LoopClock::now() + std::chrono::seconds(30);
    loop.run([&] { return destroyed || platform::linux_backend::LoopClock::now() >= limit; },
             limit);
    EXPECT_TRUE(destroyed) << "the loop slept while Xlib held the DestroyNotify";
    loop.remove(roundTrip);
    loop.remove(events);
}

// Keys that close rather than click: Alt+F4 on every window, Escape on a box; none while the
// window takes no input (a box of the program holds it), the frame's close neither.
TEST_F(OnDisplay, TheKeysThatCloseAWindowAndTheInputItRefusesWhileABoxHoldsIt) {
    connection_.dpi = button_cases::Dpi;
    const platform::FormDescription form = button_cases::form(nullptr);
    Display* display = connection_.display;
    auto key = [display](Window window, KeySym symbol, unsigned state) {
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.keycode = XKeysymToKeycode(display, symbol);
        event.xkey.state = state;
        return event;
    };
    auto close = [this, display](Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = window;
        event.xclient.message_type = connection_.atoms.wmProtocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(connection_.atoms.wmDeleteWindow);
        return event;
    };
    struct Row {
        const char* what;
        bool escapeCloses;
        bool takesInput;
        KeySym symbol; // 0: the frame's close
        unsigned state;
        int closes;
        int clicks;
    };
    const Row rows[] = {
        {"Alt+F4", false, true, XK_F4, Mod1Mask, 1, 0},
        {"F4 alone", false, true, XK_F4, 0, 0, 0},
        {"Escape on the main window", false, true, XK_Escape, 0, 0, 0},
        {"Escape on a box", true, true, XK_Escape, 0, 1, 0},
        {"the frame's close", false, true, 0, 0, 1, 0},
        {"Alt+F4 while a box holds the input", false, false, XK_F4, Mod1Mask, 0, 0},
        {"Enter while a box holds the input", false, false, XK_Return, 0, 0, 0},
        {"the frame's close while a box holds the input", false, false, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        owner_ = Owner{};
        const auto window = makeWindow(form, row.escapeCloses);
        if (!row.takesInput) {
            window->core().hold(); // as a box of the program does
        }
        window->handle(row.symbol == 0 ? close(window->id())
                                       : key(window->id(), row.symbol, row.state));
        EXPECT_EQ(owner_.closes, row.closes);
        EXPECT_EQ(owner_.clicks, row.clicks);
    }
}

TEST_F(OnDisplay, AnErrorTrapSeesTheErrorsOfItsOwnRequestsOnly) {
    Display* display = connection_.display;
    XFreePixmap(display, Unknown); // before the trap: not its error
    {
        platform::x11_backend::XErrorTrap trap(display);
        EXPECT_FALSE(trap.failed());
        XFreePixmap(display, Unknown);
        EXPECT_TRUE(trap.failed());
    }
    platform::x11_backend::XErrorTrap later(display);
    EXPECT_FALSE(later.failed());
}

// What each connection asks of the root window, as the server has it.
static long rootEvents(Display* display) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, DefaultRootWindow(display), &attributes);
    return attributes.your_event_mask;
}

TEST_F(OnDisplay, WhatIsAskedOfTheRootWindowAddsUpForEachConnectionApart) {
    using platform::x11_backend::listenOnRoot;
    Display* display = connection_.display;
    const long before = rootEvents(display);
    listenOnRoot(display, connection_.root, StructureNotifyMask);
    listenOnRoot(display, connection_.root, PropertyChangeMask);
    listenOnRoot(display, connection_.root, StructureNotifyMask); // asked twice: nothing lost
    EXPECT_EQ(rootEvents(display), before | StructureNotifyMask | PropertyChangeMask);

    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    listenOnRoot(other, DefaultRootWindow(other), SubstructureNotifyMask);
    EXPECT_EQ(rootEvents(other), SubstructureNotifyMask) << "not the first connection's events";
    XCloseDisplay(other);
    EXPECT_EQ(rootEvents(display), before | StructureNotifyMask | PropertyChangeMask);
}

// Run with a fontconfig configuration that has no fonts (no_fonts.conf).
TEST_F(OnDisplay, WithoutAnyFontTextRaisesError7EveryTime) {
    FcConfig* config = FcConfigGetCurrent();
    const FcFontSet* fonts = config != nullptr ? FcConfigGetFonts(config, FcSetSystem) : nullptr;
    ASSERT_TRUE(fonts == nullptr || fonts->nfont == 0)
        << fonts->nfont << " fonts found: the configuration does not hide them";
    const platform::FontRequest request{u"Arial", 15, 400, false};
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            drawing_->fonts().font(request);
            ADD_FAILURE() << "a font was given on a system without fonts";
        } catch (const platform::RuntimeError& error) {
            EXPECT_EQ(error.number(), platform::error_number::OutOfMemory);
        }
    }
}

TEST_F(OnDisplay, APicturesPartlyCoveredPixelsAddTheirShareOverWhatIsUnder) {
    // The edges of a picture scaled for the DPI are partly covered: drawn over white, half-black
    // is mid-grey and half-red is pink, not black and red.
    Display* display = connection_.display;
    const Pixmap target =
        XCreatePixmap(display, connection_.root, 4, 1,
                      static_cast<unsigned>(DefaultDepth(display, connection_.screen)));
    {
        platform::x11_backend::XftCanvas canvas(display, connection_.screen, target,
                                                drawing_->fonts());
        canvas.setClip({0, 0, 4, 1});
        canvas.fillRect({0, 0, 4, 1}, platform::Rgb{255, 255, 255});
        const platform::Image picture{4, 1, {0xFF000000u, 0x80000000u, 0x00FF0000u, 0x80FF0000u}};
        canvas.drawImage(picture, 0, 0);
        XSync(display, False);
        XImage* image = XGetImage(display, target, 0, 0, 4, 1, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        std::vector<std::uint32_t> shown;
        for (int x = 0; x < 4; ++x) {
            shown.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, 0)) & 0xFFFFFF);
        }
        XDestroyImage(image);
        const std::vector<std::uint32_t> expected = {0x000000, 0x7F7F7F, 0xFFFFFF, 0xFF7F7F};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            for (const int shift : {0, 8, 16}) {
                EXPECT_LE(std::abs(static_cast<int>(shown[i] >> shift & 0xFF) -
                                   static_cast<int>(expected[i] >> shift & 0xFF)),
                          1)
                    << "pixel " << i << ": " << std::hex << shown[i];
            }
        }
    }
    XFreePixmap(display, target);
}

// Every label of the main window, the message box and the report of an unhandled error shows
// the lines of its design at every DPI in range, in the fonts the program draws with on X.
TEST_F(OnDisplay, EveryLabelShowsItsDesignsLinesAtEveryDpi) {
    drawing_->measure([&](platform::Canvas& canvas) {
        const design_lines_sweep::Sweep sweep(canvas);
        EXPECT_EQ(sweep.failingDpis(canvas), std::vector<int>{});
    });
}

// The pointer that shows at the pointer's place, as the server shows it: its size, hot spot and
// pixels.
struct ShownPointer {
    int width = 0;
    int height = 0;
    int xHot = 0;
    int yHot = 0;
    std::vector<std::uint32_t> pixels;
    bool operator==(const ShownPointer&) const = default;
};

ShownPointer shownPointer(Display* display) {
    XSync(display, False);
    ShownPointer shown;
    if (XFixesCursorImage* image = XFixesGetCursorImage(display); image != nullptr) {
        shown = {image->width, image->height, image->xhot, image->yhot, {}};
        shown.pixels.assign(image->pixels, image->pixels + image->width * image->height);
        XFree(image);
    }
    return shown;
}

ShownPointer themePicture(const XcursorImage& image) {
    return {static_cast<int>(image.width), static_cast<int>(image.height),
            static_cast<int>(image.xhot), static_cast<int>(image.yhot),
            std::vector<std::uint32_t>(image.pixels, image.pixels + image.width * image.height)};
}

TEST_F(OnDisplay, TheBusyPointerIsTheThemesWatchAndMovesWhileTheProgramWaits) {
    Display* display = connection_.display;
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase) || !XcursorSupportsARGB(display)) {
        GTEST_SKIP() << "the server shows no pictures of pointers";
    }
    XcursorImages* watch =
        XcursorLibraryLoadImages("watch", XcursorGetTheme(display), XcursorGetDefaultSize(display));
    if (watch == nullptr) {
        GTEST_SKIP() << "no pointer theme with a watch";
    }
    std::vector<ShownPointer> frames;
    for (int i = 0; i < watch->nimage; ++i) {
        frames.push_back(themePicture(*watch->images[i]));
    }
    XcursorImagesDestroy(watch);

    const auto window = makeWindow();
    XMapWindow(display, window->id());
    for (XEvent event{}; event.type != MapNotify;) {
        XWindowEvent(display, window->id(), StructureNotifyMask, &event);
    }
    XWarpPointer(display, 0, window->id(), 0, 0, 0, 0, 50, 50);
    const ShownPointer before = shownPointer(display);
    // The theme's whole watch, as the server shows it.
    const Cursor reference = XCreateFontCursor(display, XC_watch);
    XDefineCursor(display, window->id(), reference);
    const ShownPointer whole = shownPointer(display);
    XUndefineCursor(display, window->id());
    XFreeCursor(display, reference);

    platform::x11_backend::ProgramPointer pointer;
    pointer.open(display);
    pointer.set(platform::BusyPointer);
    pointer.showOn(window->id());
    EXPECT_EQ(shownPointer(display), frames.front()) << "the first picture of the watch";

    pointer.showWhileWaitingOn(window->id());
    if (frames.size() > 1) {
        // The whole watch moves on from its first picture; the limit only stops a hang.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        ShownPointer shown = shownPointer(display);
        while (shown == frames.front() && std::chrono::steady_clock::now() < limit) {
            shown = shownPointer(display);
        }
        // A server shows either the picture of the moment or the moving pointer as one.
        EXPECT_TRUE(shown == whole ||
                    std::find(frames.begin() + 1, frames.end(), shown) != frames.end())
            << "not the theme's whole watch while the program waits";
    }

    pointer.set(platform::DefaultPointer);
    pointer.showOn(window->id());
    EXPECT_EQ(shownPointer(display), before) << "the pointer of the window's parent";
    pointer.close();
}

} // namespace

namespace {

// Run with a fontconfig configuration that has no fonts (no_fonts.conf): no box can be drawn,
// so the error routine's box and the report of an unhandled error are written to standard
// error, as they are without a display.
TEST_F(OnDisplay, WithoutAnyFontABoxGoesToStandardError) {
    FcConfig* config = FcConfigGetCurrent();
    const FcFontSet* fonts = config != nullptr ? FcConfigGetFonts(config, FcSetSystem) : nullptr;
    ASSERT_TRUE(fonts == nullptr || fonts->nfont == 0)
        << "the system has fonts: a real box would wait for a user";
    X11Backend backend;
    ASSERT_TRUE(backend.connect());
    ::testing::internal::CaptureStderr();
    backend.messageBox(u" ERRORE 7/0: Memoria esaurita\rRegistrare la situazione", 48, u"VARELO");
    backend.reportUnhandledError(platform::ErrorInfo{5, u"Chiamata di procedura non valida"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "VARELO:  ERRORE 7/0: Memoria esaurita\nRegistrare la situazione\n"
              "Pravelon: Errore di run-time '5':\n\nChiamata di procedura non valida\n");
}

} // namespace
