#!/usr/bin/env python3
"""Runs a command on a headless sway of its own (as the Wayland window tests start it: an
unprivileged user when run as root, no X server), its output at 1280 x 1024 and the refresh
rate asked for, and ends sway after it. With --xwayland, sway runs Xwayland too, started and
answering before the command starts, and the command has its display in DISPLAY.

    on_sway.py [--refresh HZ] [--xwayland] COMMAND [ARGS...]
"""

import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "tests", "wayland"))
sys.path.insert(0, os.path.join(HERE, os.pardir, "tests", "support"))
import compositors  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--refresh", type=int, default=60)
    parser.add_argument("--xwayland", action="store_true")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    arguments = parser.parse_args()
    with compositors.Sway(xwayland=arguments.xwayland) as sway:
        sway.swaymsg("output HEADLESS-1 mode --custom 1280x1024@%dHz" % arguments.refresh)
        env = sway.env
        if arguments.xwayland:
            env["DISPLAY"] = sway.x_display()
        return subprocess.run(arguments.command, env=env).returncode


if __name__ == "__main__":
    sys.exit(main())
