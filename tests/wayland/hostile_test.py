#!/usr/bin/env python3
"""The real Linux program as a Wayland client of a compositor that misbehaves on purpose
(hostile_compositor.c): whatever the compositor does, the program ends as it should, says what
it should on standard error, and neither spins nor runs away with memory.

    hostile_test.py --program PATH --compositor PATH [unittest arguments]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None
COMPOSITOR = None
# Only stops a hang.
END_TIMEOUT = 240.0
LOST = b"pravelon: connessione al compositore Wayland perduta\n"
# A program that runs away is cut off here, long before it takes the machine.
MEMORY_CAP_MB = 1024


class HostileCompositor:
    """The compositor on a socket of its own in a scratch runtime folder, one program on it."""

    def __init__(self, *options):
        self.options = list(options)

    def __enter__(self):
        self.runtime = tempfile.mkdtemp(prefix="pravelon-hostile-")
        self.log = open(os.path.join(self.runtime, "compositor.log"), "w+b")
        self.compositor = subprocess.Popen(
            [COMPOSITOR, "hostile-0", "--memory-cap", str(MEMORY_CAP_MB)] + self.options,
            env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime), stdout=subprocess.PIPE,
            stderr=self.log)
        first = self.compositor.stdout.readline()
        if first != b"listening 1\n":
            raise AssertionError("the compositor did not start (%r): %s" % (first, self.errors()))
        return self

    def errors(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def run_program(self, extra_env=None):
        """The program's status and standard error, and what the compositor said
        ({name: int})."""
        env = dict(os.environ, **(extra_env or {}))
        for name in ("DISPLAY", "XAUTHORITY", "PRAVELON_DPI"):
            env.pop(name, None)
        env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY="hostile-0",
                   PRAVELON_BACKEND="wayland")
        program = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        try:
            _, errors = program.communicate(timeout=END_TIMEOUT)
        except subprocess.TimeoutExpired:
            program.kill()
            program.communicate()
            raise AssertionError("the program did not end")
        said = {}
        for line in self.compositor.stdout:  # to its end: it ends once the client has gone
            name, _, value = line.decode().partition(" ")
            said[name] = int(value)
        self.compositor.wait(END_TIMEOUT)
        return program.returncode, errors, said

    def __exit__(self, *exc):
        if self.compositor.poll() is None:
            self.compositor.kill()
            self.compositor.wait()
        self.compositor.stdout.close()
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


class WhateverTheCompositorDoes(unittest.TestCase):
    """Each case: the compositor's misbehaviour, the status, and standard error."""

    def run_case(self, options, extra_env=None):
        with HostileCompositor(*options) as compositor:
            status, errors, said = compositor.run_program(extra_env)
            context = "%s: status %d, stderr %r, compositor said %s; its log: %s" % (
                " ".join(options), status, errors.decode(errors="replace")[-3000:], said,
                compositor.errors())
            print(context, file=sys.stderr)
            return status, errors, said, context

    def test_the_ends(self):
        cases = [
            # Neither xdg-decoration nor wl_subcompositor: no frame could be had, refused as a
            # lost compositor before any window.
            (["--no-frames"], 1, LOST, lambda said: "shown" not in said),
            # A keymap said to be 16 times its file, without its NUL: read to the file's end,
            # compiled, and Return ends the program from it.
            (["--short-keymap"], 0, b"", lambda said: said.get("pressed_return") == 1),
            # The compositor's plain behaviour, for comparison.
            ([], 0, b"", lambda said: said.get("shown") == 1),
        ]
        for options, status, errors, check in cases:
            with self.subTest(options=options):
                got_status, got_errors, said, context = self.run_case(options)
                self.assertEqual(got_status, status, context)
                self.assertEqual(got_errors, errors, context)
                self.assertTrue(check(said), context)

    def test_the_first_configure_waited_for_asleep(self):
        # Withheld for longer than the program waits: meanwhile it sends the compositor no
        # round trips, it shows once the configure comes, and ends when asked to close.
        status, errors, said, context = self.run_case(["--withhold", "3000"])
        self.assertEqual((status, errors), (0, b""), context)
        self.assertLessEqual(said["syncs"], 2, context)
        self.assertEqual(said.get("shown"), 1, context)
        print("processor time while withheld: %d ms of %d ms"
              % (said["cpu_ms"], said["withheld_ms"]), file=sys.stderr)

    def test_scales_out_of_range(self):
        # An output scale above 5, or a preferred fractional scale outside 48 to 480 DPI, draws
        # the window at the nearer end of that range: the buffer of that DPI, the memory of a
        # start at it (within less than one more buffer of it; AddressSanitizer keeping nothing
        # freed aside), and the program ends as it should.
        asan = os.environ.get("ASAN_OPTIONS", "")
        no_quarantine = {"ASAN_OPTIONS": (asan + ":" if asan else "") + "quarantine_size_mb=0"}

        def case(options):
            status, errors, said, context = self.run_case(options, no_quarantine)
            self.assertNotIn("over_cap", said, context)
            self.assertEqual((status, errors), (0, b""), context)
            self.assertEqual(said.get("shown"), 1, context)
            return said, context
        highest, _ = case(["--output-scale", "5"])
        self.assertEqual((highest["buffer_width"], highest["buffer_height"]), (3690, 2725))
        buffer_mb = 3690 * 2725 * 4 / 1024 / 1024
        for scale in ("10", "20", "1000", "2147483647", "-2147483648", "0"):
            with self.subTest(output_scale=scale):
                said, context = case(["--output-scale", scale])
                expected = (3690, 2725) if int(scale) > 5 else (738, 545)
                self.assertEqual((said["buffer_width"], said["buffer_height"]), expected, context)
                if int(scale) > 5:
                    grown = (said["peak_kb"] - highest["peak_kb"]) / 1024
                    print("scale %s: peak %.1f MB, %.1f MB over scale 5's"
                          % (scale, said["peak_kb"] / 1024, grown), file=sys.stderr)
                    self.assertLess(grown, buffer_mb, context)
        # 1/120 draws at 48 DPI (half the design), 4294967295/120 at 480; 1.25 as it is (120),
        # its 923 x 681 in a buffer of whole device pixels (740 x 548 surface units).
        for scale120, size in (("1", (369, 273)), ("4294967295", (3690, 2725)),
                               ("150", (925, 685))):
            with self.subTest(scale120=scale120):
                said, context = case(["--scale120", scale120])
                self.assertEqual((said["buffer_width"], said["buffer_height"]), size, context)

    def test_buffers_never_released(self):
        # Activation toggled 400 times, then 10,000 configures in bursts: the peak memory stays
        # within a few megabytes of a plain start's, with the buffers released or not. On the
        # sanitizers' build, AddressSanitizer keeps what is freed aside (its quarantine): here
        # it keeps nothing, so that the peak is the program's.
        asan = os.environ.get("ASAN_OPTIONS", "")
        no_quarantine = {"ASAN_OPTIONS": (asan + ":" if asan else "") + "quarantine_size_mb=0"}
        _, _, plain, plain_context = self.run_case([], no_quarantine)
        for options in (["--toggles", "400", "--burst", "10000"],
                        ["--never-release", "--toggles", "400", "--burst", "10000"]):
            with self.subTest(options=options):
                status, errors, said, context = self.run_case(options, no_quarantine)
                self.assertNotIn("over_cap", said, context)
                self.assertEqual((status, errors), (0, b""), context)
                self.assertEqual(said["acks"], 1 + 400 + 10000, context)
                grown = (said["peak_kb"] - plain["peak_kb"]) / 1024
                print("peak %.1f MB, %.1f MB over a plain start's (%s)"
                      % (said["peak_kb"] / 1024, grown, plain_context), file=sys.stderr)
                self.assertLess(grown, 8, context)


def main():
    global PROGRAM, COMPOSITOR
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--compositor", required=True)
    arguments, rest = parser.parse_known_args()
    PROGRAM, COMPOSITOR = arguments.program, arguments.compositor
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
