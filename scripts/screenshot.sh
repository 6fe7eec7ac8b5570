#!/usr/bin/env bash
# Runs the Linux program on a virtual display (Xvfb, with openbox for the window frame), saves
# a PNG picture of its window, closes it through its button and says where the picture is.
#
#   scripts/screenshot.sh [--dpi N] [--output FILE] [--program PATH] [--layout PATH] [--no-frame]
#
# Defaults: 96 DPI, build/screenshot.png, build/linux/pravelon, the window with its frame. The
# window's title and where its button is come from the program's own table, as the tool
# build/linux/pravelon_layout prints it (--layout names another).
set -euo pipefail
cd "$(dirname "$0")/.."

dpi=96
output=build/screenshot.png
program=build/linux/pravelon
layout_tool=build/linux/pravelon_layout
frame=1
while [ $# -gt 0 ]; do
    case "$1" in
        --dpi) dpi="$2"; shift 2 ;;
        --output) output="$2"; shift 2 ;;
        --program) program="$2"; shift 2 ;;
        --layout) layout_tool="$2"; shift 2 ;;
        --no-frame) frame=0; shift ;;
        *) echo "screenshot.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done

for tool in Xvfb xdotool xwd convert python3; do
    command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is missing (see scripts/linux-packages.txt)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "screenshot.sh: $program is not built" >&2; exit 1; }
[ -x "$layout_tool" ] || { echo "screenshot.sh: $layout_tool is not built" >&2; exit 1; }

# The window's title (as a pattern for xdotool) and its button's rectangle in twips.
layout=$("$layout_tool") || { echo "screenshot.sh: $layout_tool failed" >&2; exit 1; }
{ read -r title_pattern; read -r button_left button_top button_width button_height; } < <(
    python3 -c '
import json, re, sys
form = json.load(sys.stdin)
button = next(c for c in form["controls"] if c["name"] == form["click_control"])
print("^" + re.sub(r"([\\.^$*+?()\[\]{}|])", r"\\\1", form["caption"]) + "$")
print(*button["client_rect"])' <<<"$layout")
command -v openbox >/dev/null || frame=0

# A screen large enough for the window at this DPI.
width=$(( 1280 * dpi / 96 ))
height=$(( 1024 * dpi / 96 ))

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -n "${fifo_dir:-}" ] && rm -rf "$fifo_dir"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the pipe.
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -dpi "$dpi" -nolisten tcp \
    3>"$fifo_dir/display" >/dev/null 2>&1 &
pids+=($!)
read -r number <"$fifo_dir/display"
export DISPLAY=":$number"
export PRAVELON_BACKEND=x11 # on the virtual display even in a Wayland session

if [ "$frame" = 1 ]; then
    openbox >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
fi

PRAVELON_DPI="$dpi" "$program" &
program_pid=$!
pids+=("$program_pid")

window=$(timeout 20 xdotool search --sync --name "$title_pattern" | head -n 1)
[ -n "$window" ] || { echo "screenshot.sh: the window did not appear" >&2; exit 1; }
# The notes come with the first activation; give the window a moment to show them.
sleep 1

mkdir -p "$(dirname "$output")"
target="$window"
if [ "$frame" = 1 ]; then
    # The window manager's frame is the client's parent.
    parent=$(xwininfo -tree -id "$window" | awk '/Parent window id/ {print $4}')
    root=$(xwininfo -root | awk '/Window id/ {print $4}')
    [ -n "$parent" ] && [ "$parent" != "$root" ] && target="$parent"
fi
xwd -id "$target" -silent | convert xwd:- "png:$output"

# Press E S C I (its centre).
x=$(( (button_left + button_width / 2) * dpi / 1440 ))
y=$(( (button_top + button_height / 2) * dpi / 1440 ))
xdotool mousemove --window "$window" "$x" "$y" click 1
status=0
timeout 10 tail --pid="$program_pid" -f /dev/null || status=$?
wait "$program_pid" || status=$?
if [ "$status" -ne 0 ]; then
    echo "screenshot.sh: the program ended with status $status" >&2
    exit 1
fi
echo "Screenshot of the window at $dpi DPI: $output"
