#!/usr/bin/env python3
"""The real Linux program under Xvfb beside X clients that misbehave on purpose: hints out of
range on the root window and on the program's window, a monitor partly off the screen, a
settings manager that names the program's own window or rewrites a large property in a burst,
a flood of refused accessibility bus addresses. Whatever they do, the window stays on the
screen and answers, and the program says no more than it should.

    hostile_x_test.py --program PATH --peer PATH [unittest arguments]
"""

import argparse
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "support"))
sys.path.insert(0, HERE)
import window_look  # noqa: E402
import window_test  # noqa: E402
from main_window import MAIN_TITLE_PATTERN  # noqa: E402
from screen import wait_until  # noqa: E402

PROGRAM = None
PEER = None
START_TIMEOUT = window_test.START_TIMEOUT
ended = window_test.ended
REFUSED_LINE = b"pravelon: indirizzo del bus di accessibilit\xc3\xa0 (AT_SPI_BUS) rifiutato"


class Peer:
    """hostile_x_peer on the display: started, and ready once it says so."""

    def __init__(self, display, *arguments):
        self.process = subprocess.Popen([PEER] + list(arguments), env=display.env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        display.processes.append(self.process)
        display.logs.extend((self.process.stdin, self.process.stdout, self.process.stderr))
        self.expect(b"ready")

    def expect(self, answer):
        line = self.process.stdout.readline().strip()
        if line != answer:
            raise AssertionError("hostile_x_peer said %r, not %r: %s" % (
                line, answer, self.process.stderr.read().decode(errors="replace")))

    def command(self, text):
        self.process.stdin.write(text.encode() + b"\n")
        self.process.stdin.flush()
        self.expect(b"ok")


def set_cardinals(display, window, name, values):
    where = ["-root"] if window is None else ["-id", window]
    display.run(["xprop"] + where + ["-f", name, "32c", "-set", name,
                                      ", ".join(str(v) for v in values)])


def on_screen(display, window):
    x, y, width, height = display.geometry(window)
    screen_width, screen_height = display.size
    return x >= 0 and y >= 0 and x + width <= screen_width and y + height <= screen_height


def ended_with_usage(process):
    """The program's status once it has ended, and the resources it used (its rusage)."""
    found = {}

    def reaped():
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid != process.pid:
            return False
        process.returncode = os.waitstatus_to_exitcode(status)
        found["usage"] = usage
        return True
    wait_until(reaped, window_test.END_TIMEOUT, "the program to end")
    return process.returncode, found["usage"]


class HintsOutOfRange(unittest.TestCase):
    """Hints another program wrote, at start and while the window shows: the window lies on the
    screen, answers Return and ends with status 0, with nothing on standard error (where the
    sanitizers would speak)."""

    BIG = 2 ** 31 - 1
    CASES = [
        # (what, window manager, root CARDINALs before the start, the same while it shows,
        #  the window's own CARDINALs while it shows, a RandR monitor)
        ("the current desktop 0xFFFFFFFF beside one work area", False,
         {"_NET_WORKAREA": (0, 0, 1280, 1024), "_NET_CURRENT_DESKTOP": (0xFFFFFFFF,)},
         {"_NET_CURRENT_DESKTOP": (0xFFFFFFFE,)}, {}, None),
        ("the current desktop 0xFFFFFFFF set under openbox", True, {},
         {"_NET_CURRENT_DESKTOP": (0xFFFFFFFF,)}, {}, None),
        ("a work area near 2^31", False,
         {"_NET_WORKAREA": (BIG - 500, BIG - 500, 1000, 1000)},
         {"_NET_WORKAREA": (0, 0, BIG, BIG)}, {}, None),
        ("frame extents near 2^31", False, {}, {},
         {"_NET_FRAME_EXTENTS": (BIG, BIG, BIG, BIG)}, None),
        ("a monitor 800x600+-500+-400 with no window manager", False, {}, {}, {},
         (-500, -400, 800, 600)),
    ]

    def test_the_window_stays_on_the_screen(self):
        for what, manager, before, live, own, monitor in self.CASES:
            with self.subTest(what), window_test.VirtualDisplay(window_manager=manager) as display:
                if monitor:
                    Peer(display, "monitor", *(str(v) for v in monitor))
                for name, values in before.items():
                    set_cardinals(display, None, name, values)
                process = display.start(PROGRAM)
                window = display.find_window(MAIN_TITLE_PATTERN, process)
                for name, values in live.items():
                    set_cardinals(display, None, name, values)
                for name, values in own.items():
                    set_cardinals(display, window, name, values)
                wait_until(lambda: on_screen(display, window), START_TIMEOUT,
                           "the window on the screen: %s" % (display.geometry(window),))
                print("%s: the window at %s" % (what, display.geometry(window)), file=sys.stderr)
                display.xdotool("key", "Return")
                self.assertEqual(ended(process), 0, what)
                self.assertEqual(process.stderr.read(), b"", what)


class SettingsManagerMisbehaves(unittest.TestCase):

    def test_named_owner_is_the_programs_own_window(self):
        # The window's own events stay its own: Return still ends the program.
        with window_test.VirtualDisplay(window_manager=True) as display:
            process = display.start(PROGRAM)
            window = display.find_window(MAIN_TITLE_PATTERN, process)
            wait_until(lambda: window_test.notes_shown(display, window, 96), START_TIMEOUT,
                       "the notes")
            Peer(display, "settings", window)
            display.xdotool("key", "Return")
            self.assertEqual(ended(process), 0)
            self.assertEqual(process.stderr.read(), b"")

    def test_a_burst_of_large_settings_is_read_once(self):
        # A 3 MB property rewritten 50 times at once costs the program about what one rewrite
        # does: it reads the settings once the burst is in, not once a rewrite. Each run's
        # processor time, start to end, with one rewrite and with the burst.
        size = 3 * 1024 * 1024
        with window_test.VirtualDisplay(dpi=96, size=(1920, 1080)) as display:
            peer = Peer(display, "settings", "new")

            def run_costs(count):
                peer.command("write 64 96 1")
                process = display.start(PROGRAM)
                window = display.find_window(MAIN_TITLE_PATTERN, process)
                peer.command("write %d 120 %d" % (size, count))
                wanted = window_look.client_size(120)
                wait_until(lambda: display.geometry(window)[2:] == wanted, START_TIMEOUT,
                           "the window at 120 DPI, %s" % (wanted,))
                # Return comes after every rewrite: the program has seen them all as it ends.
                display.xdotool("key", "Return")
                status, usage = ended_with_usage(process)
                self.assertEqual(status, 0)
                self.assertEqual(process.stderr.read(), b"")
                return (usage.ru_utime + usage.ru_stime) * 1000

            once = run_costs(1)
            burst = run_costs(50)
            ratio = burst / max(once, 1)
            print("a run with one 3 MB rewrite: %d ms of processor time; with 50 at once: "
                  "%d ms (%.1f times)" % (once, burst, ratio), file=sys.stderr)
            self.assertLess(ratio, 5)


class RefusedBusAddresses(unittest.TestCase):

    def test_said_once(self):
        # The same refused AT_SPI_BUS set 500 times while the window shows: one line.
        with window_test.VirtualDisplay() as display:
            process = display.start(PROGRAM, {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent"})
            window = display.find_window(MAIN_TITLE_PATTERN, process)
            wait_until(lambda: window_test.notes_shown(display, window, 96), START_TIMEOUT,
                       "the notes")
            Peer(display, "root-string", "AT_SPI_BUS", "tcp:host=127.0.0.1,port=9", "500")
            display.xdotool("key", "Return")
            self.assertEqual(ended(process), 0)
            lines = process.stderr.read().splitlines()
            self.assertEqual(len(lines), 1, lines[:5])
            self.assertTrue(lines[0].startswith(REFUSED_LINE), lines[0])


def main():
    global PROGRAM, PEER
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--peer", required=True)
    arguments, rest = parser.parse_known_args()
    PROGRAM, PEER = os.path.abspath(arguments.program), os.path.abspath(arguments.peer)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
