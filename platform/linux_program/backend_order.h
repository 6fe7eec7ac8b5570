// Which back end the Linux program runs on: Wayland where a compositor is there, X11 otherwise,
// or the one PRAVELON_BACKEND forces ("wayland" or "x11").
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class BackendKind { Wayland, X11 };

// The back ends to try, in order: the forced one alone; else Wayland first when WAYLAND_DISPLAY
// is set or $XDG_RUNTIME_DIR/wayland-0 exists, then X11. `variable` reads the environment and
// `exists` the file system (the tests give their own).
std::vector<BackendKind>
backendsToTry(const std::function<std::optional<std::string>(const char*)>& variable,
              const std::function<bool(const std::string&)>& exists);
// The same from the process's environment and file system.
std::vector<BackendKind> backendsToTry();

} // namespace platform
