"""Runs a command on a virtual display of its own (Xvfb on a free display number), named in
PRAVELON_TEST_DISPLAY as well as DISPLAY, and exits with the command's status: for the back
end's tests that need an X server.

    on_display.py PROGRAM [ARGUMENT...]
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import screen  # noqa: E402


def main():
    screen.require_tools(["Xvfb"], "xvfb")
    with screen.VirtualDisplay() as display:
        # The tests check that this is the display they run on.
        env = dict(display.env, PRAVELON_TEST_DISPLAY=display.env["DISPLAY"])
        return subprocess.run(sys.argv[1:], env=env, check=False).returncode


if __name__ == "__main__":
    sys.exit(main())
