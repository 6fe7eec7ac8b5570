#!/usr/bin/env python3
"""Tests of the harness itself: a display whose number is taken is passed over; displays started
together on a new /tmp all take clients; a test that fails on a display says what its programs
did and showed."""

import os
import io
import random
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen  # noqa: E402


class TakenDisplay(unittest.TestCase):
    def test_a_number_another_test_holds_is_passed_over(self):
        # Xvfb started with -displayfd writes no lock file, so on a number that another test's
        # server holds it says "server already running", not "already active".
        with screen.VirtualDisplay() as blocking:
            taken = int(blocking.env["DISPLAY"][1:])
            draws = iter([taken, random.randint(*screen.DISPLAY_NUMBERS)])

            class Draws:
                def randint(self, low, high):
                    return next(draws)

            real = screen.random.Random
            screen.random.Random = Draws
            try:
                with screen.VirtualDisplay() as display:
                    self.assertNotEqual(display.env["DISPLAY"], ":%d" % taken)
                    self.assertEqual(subprocess.run(["xdpyinfo"], env=display.env,
                                                    stdout=subprocess.DEVNULL).returncode, 0)
            finally:
                screen.random.Random = real


# Rounds of two displays started at the same moment on an empty /tmp, each round's /tmp emptied
# again; run in a mount namespace of its own, where /tmp is a new tmpfs.
TWO_AT_ONCE = """
import os, shutil, subprocess, sys, threading
sys.path.insert(0, sys.argv[1])
import screen
# The harness is read before the new /tmp hides it (the tree may be a clone under /tmp).
subprocess.run(["mount", "-t", "tmpfs", "tmpfs", "/tmp"], check=True)
for round in range(int(sys.argv[2])):
    for entry in os.listdir("/tmp"):
        path = os.path.join("/tmp", entry)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        else:
            os.remove(path)
    together = threading.Barrier(2)
    failures = []
    def one():
        together.wait()
        try:
            with screen.VirtualDisplay():
                pass
        except AssertionError as error:
            failures.append(str(error))
    displays = [threading.Thread(target=one) for _ in range(2)]
    for display in displays:
        display.start()
    for display in displays:
        display.join()
    if failures:
        sys.exit("round %d: %s" % (round, failures[0]))
"""


class NewTemporaryFolder(unittest.TestCase):
    def test_displays_started_together_all_take_clients(self):
        # On a /tmp without the X servers' socket folder (a new machine, a minimal root) two
        # Xvfb started together both make it; the one that loses goes on without its socket
        # file. Before the harness made the folder, about one round in five lost a display.
        if subprocess.run(["unshare", "--mount", "true"], stderr=subprocess.DEVNULL).returncode:
            self.skipTest("no mount namespace of its own here (unshare --mount needs root)")
        here = os.path.dirname(os.path.abspath(__file__))
        run = subprocess.run(
            ["unshare", "--mount", sys.executable, "-c", TWO_AT_ONCE, here, "20"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(run.returncode, 0, run.stdout.decode(errors="replace"))


class FailureReport(unittest.TestCase):
    def test_a_failing_test_tells_its_programs_status_and_errors_and_keeps_the_screen(self):
        scratch = self.enterContext(tempfile.TemporaryDirectory(prefix="pravelon-harness-"))
        failing = os.path.join(scratch, "failing")
        with open(failing, "w") as script:
            script.write("#!/bin/sh\necho 'no window today' >&2\nexit 3\n")
        os.chmod(failing, 0o755)
        said = io.StringIO()
        real_stderr, sys.stderr = sys.stderr, said
        os.environ["PRAVELON_WINDOW_TEST_PICTURES"] = scratch
        try:
            with self.assertRaises(AssertionError):
                with screen.VirtualDisplay() as display:
                    display.start(failing).wait()
                    display.start("/usr/bin/xlogo")  # still running, its window shown
                    screen.wait_until(lambda: "xlogo" in display.run(["xwininfo", "-root",
                                                                      "-tree"]), 30, "xlogo")
                    raise AssertionError("the window never came")
        finally:
            sys.stderr = real_stderr
            del os.environ["PRAVELON_WINDOW_TEST_PICTURES"]
        report = said.getvalue()
        self.assertIn(failing + ": ended with status 3; its standard error: no window today",
                      report)
        self.assertIn("/usr/bin/xlogo: still running", report)
        self.assertRegex(report, r'windows: \n    0x[0-9a-f]+ "xlogo"')
        pictures = [name for name in os.listdir(scratch) if name.startswith("failed-")]
        self.assertEqual(len(pictures), 1, report)
        self.assertIn("the screen: " + os.path.join(scratch, pictures[0]), report)


if __name__ == "__main__":
    screen.require_tools(["Xvfb", "xdpyinfo", "xlogo", "xwd", "convert"],
                         "xvfb x11-utils x11-apps imagemagick")
    unittest.main()
