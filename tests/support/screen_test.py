#!/usr/bin/env python3
"""Tests of the harness itself: a display whose number is taken is passed over."""

import os
import random
import subprocess
import sys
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


if __name__ == "__main__":
    screen.require_tools(["Xvfb", "xdpyinfo"], "xvfb x11-utils")
    unittest.main()
