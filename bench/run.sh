#!/usr/bin/env bash
# Runs the start-up benchmark on its own virtual display: pravelon beside the bare Xlib+Xft
# baseline. Usage: bench/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target pravelon bare_xft_window startup_bench >/dev/null

display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display build/linux/bench/startup_bench "$runs" build/linux/pravelon build/linux/bench/bare_xft_window
