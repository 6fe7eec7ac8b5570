#!/usr/bin/env bash
# Runs the start-up benchmarks on a virtual display of their own: pravelon (with the fonts it
# kept from its last start, and cold, without them) beside the bare Xlib+Xft baseline and the
# floor (a picture of the window put on screen), pravelon on a headless sway (the Wayland back
# end beside the floor client and the X back end through sway's Xwayland), then Pravelon.exe
# under Wine beside the bare GDI baseline.
# Usage: bench/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
scripts/install-packages.sh scripts/bench-packages.txt
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target pravelon pravelon_layout bare_xft_window \
    startup_bench canvas_bench wayland_startup_bench floor_x11_window floor_wayland_window >/dev/null

# The benchmark's own cache for the fonts the program keeps; the first run of each command
# (not timed) writes it.
export XDG_CACHE_HOME=$PWD/build/linux/bench/cache
rm -rf "$XDG_CACHE_HOME"
# The floor's picture: the program's window with its notes, as the window tests see it.
picture=build/linux/bench/window.ppm
PRAVELON_BACKEND=x11 scripts/screenshot.sh --no-frame --output build/linux/bench/window.png >/dev/null
convert build/linux/bench/window.png -strip "$picture" # no comment in its header

display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display

echo "== Linux: pravelon beside a bare Xlib+Xft program; then pravelon cold and the floor =="
PRAVELON_BACKEND=x11 build/linux/bench/startup_bench "$runs" build/linux/pravelon \
    build/linux/bench/bare_xft_window "cold: build/linux/pravelon" \
    "build/linux/bench/floor_x11_window $picture"

# The round trips of a start (with the fonts kept), through xtrace: the replies each program
# waited for before its first frame.
for program in build/linux/pravelon build/linux/bench/bare_xft_window; do
    echo "== X round trips: $program =="
    log=build/linux/bench/$(basename "$program").xtrace
    PRAVELON_BACKEND=x11 timeout 3 xtrace -n -o "$log" "$program" >/dev/null 2>&1 || true
    bench/round_trips.py "$log"
done

if command -v sway >/dev/null; then
    # The time to the notes includes the compositor's frame: at 60 Hz, and at 240 Hz where
    # that wait is next to nothing. On the same sway, in the same rounds: pravelon as a Wayland
    # client, then as an X client through sway's Xwayland (started before the first run).
    for refresh in 60 240; do
        echo "== Linux on Wayland: pravelon on headless sway beside the floor client, cold, and through Xwayland, $refresh Hz =="
        bench/on_sway.py --refresh "$refresh" --xwayland build/linux/bench/wayland_startup_bench \
            "$runs" build/linux/pravelon "build/linux/bench/floor_wayland_window $picture" \
            "cold: build/linux/pravelon" "env PRAVELON_BACKEND=x11 build/linux/pravelon"
    done
fi

echo "== The whole window drawn on the Wayland back end's pixman canvas beside the Xft canvas =="
build/linux/bench/canvas_bench "$runs"

if [ -f cmake/mingw-w64-x86_64.cmake ] && command -v wine >/dev/null; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$(nproc)" --target Pravelon bare_gdi_window >/dev/null
    # A Wine prefix of the benchmark's own, made before the first start is timed: a program
    # started in a prefix whose Wine server a test without a display began would show nothing.
    prefix=$PWD/build/windows/bench-wine-prefix
    cmake/wine-run.sh --prefix "$prefix" cmd /c exit >/dev/null
    wine="cmake/wine-run.sh --exec --prefix $prefix"
    echo "== Windows under Wine: Pravelon.exe beside a bare GDI program =="
    build/linux/bench/startup_bench "$runs" "$wine build/windows/Pravelon.exe" \
        "$wine build/windows/bare_gdi_window.exe"
    echo "Pravelon.exe: $(stat -c %s build/windows/Pravelon.exe) bytes"
fi
