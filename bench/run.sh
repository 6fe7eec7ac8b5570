#!/usr/bin/env bash
# Runs the start-up benchmarks on a virtual display of their own: pravelon beside the bare
# Xlib+Xft baseline, then Pravelon.exe under Wine beside the bare GDI baseline.
# Usage: bench/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target pravelon bare_xft_window startup_bench >/dev/null

display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display

echo "== Linux: pravelon beside a bare Xlib+Xft program =="
build/linux/bench/startup_bench "$runs" build/linux/pravelon build/linux/bench/bare_xft_window

if [ -f cmake/mingw-w64-x86_64.cmake ] && command -v wine >/dev/null; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$(nproc)" --target Pravelon bare_gdi_window >/dev/null
    echo "== Windows under Wine: Pravelon.exe beside a bare GDI program =="
    build/linux/bench/startup_bench "$runs" "cmake/wine-run.sh --exec build/windows/Pravelon.exe" \
        "cmake/wine-run.sh --exec build/windows/bare_gdi_window.exe"
    echo "Pravelon.exe: $(stat -c %s build/windows/Pravelon.exe) bytes"
fi
