// Which back end the Linux program tries, from the environment and the runtime folder.
#include "platform/linux_program/backend_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using platform::BackendKind;

struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    std::set<std::string> files;
    std::vector<BackendKind> expected;
};

TEST(BackendChoice, FromTheEnvironment) {
    const std::vector<Case> cases = {
        {"nothing set: X as before", {}, {}, {BackendKind::X11}},
        {"a Wayland session",
         {{"WAYLAND_DISPLAY", "wayland-1"}},
         {},
         {BackendKind::Wayland, BackendKind::X11}},
        {"an empty WAYLAND_DISPLAY is unset", {{"WAYLAND_DISPLAY", ""}}, {}, {BackendKind::X11}},
        {"the default socket in the runtime folder",
         {{"XDG_RUNTIME_DIR", "/run/user/1000"}},
         {"/run/user/1000/wayland-0"},
         {BackendKind::Wayland, BackendKind::X11}},
        {"a runtime folder without a socket",
         {{"XDG_RUNTIME_DIR", "/run/user/1000"}},
         {},
         {BackendKind::X11}},
        {"forced to X in a Wayland session",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"PRAVELON_BACKEND", "x11"}},
         {},
         {BackendKind::X11}},
        {"forced to Wayland with no session",
         {{"PRAVELON_BACKEND", "wayland"}},
         {},
         {BackendKind::Wayland}},
        {"an unknown forcing is ignored",
         {{"PRAVELON_BACKEND", "gtk"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         {},
         {BackendKind::Wayland, BackendKind::X11}},
    };
    for (const Case& c : cases) {
        const auto chosen = platform::backendsToTry(
            [&](const char* name) -> std::optional<std::string> {
                const auto found = c.environment.find(name);
                return found == c.environment.end() ? std::nullopt
                                                    : std::optional<std::string>(found->second);
            },
            [&](const std::string& path) { return c.files.count(path) > 0; });
        EXPECT_EQ(chosen, c.expected) << c.what;
    }
}

} // namespace
