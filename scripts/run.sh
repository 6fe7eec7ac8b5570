#!/usr/bin/env bash
# Builds the Linux program and runs it. With a display (Wayland or X) it opens the window;
# without one it runs the program on a virtual display, saves a screenshot and closes it through
# its button.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh scripts/build-packages.txt scripts/linux-packages.txt
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target pravelon pravelon_layout

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] ||
    { [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -S "$XDG_RUNTIME_DIR/wayland-0" ]; }; then
    exec build/linux/pravelon
fi
exec scripts/screenshot.sh "$@"
