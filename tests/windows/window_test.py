#!/usr/bin/env python3
"""Window tests of the real Pravelon.exe under Wine on a virtual display.

Each test starts its own Xvfb (on a display number that Xvfb picks), with or without the
openbox window manager, runs the program with Wine in a prefix of these tests' own, looks at
the window through xwininfo, xprop and xwd screenshots, drives it with xdotool and checks the
exit status. All Wine processes of the prefix are ended after each test (wineserver -k).

    window_test.py --program Pravelon.exe --errorbox pravelon_errorbox.exe [unittest args]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None
ERRORBOX = None
PREFIX = os.environ.get("PRAVELON_WINDOW_TEST_PREFIX",
                        os.path.join(tempfile.gettempdir(), "wine-pravelon-window-%d" % os.getuid()))

MAIN_TITLE = "Pravelon (Installatore Universale)"
MAIN_TITLE_PATTERN = r"^Pravelon \(Installatore Universale\)$"

# Limits against hangs only; nothing here measures speed.
START_TIMEOUT = 60.0
END_TIMEOUT = 20.0

WINDOW = (192, 192, 192)
LIGHT_BOX = (224, 224, 224)
BUTTON_FACE = (180, 180, 180)
BLUE = (0, 0, 255)
BLACK = (0, 0, 0)

# The window's layout in twips: (left, top, width, height), in client coordinates.
LOGO = (45 + 105, 870 + 120, 3420, 1500)
BUTTON = (4746, 6975, 1488, 912)
LABEL1 = (1410, 3720, 8175, 420)
NOTES = (1410, 4140, 8175, 2370)
BANNER = (983, 0, 8970 + 135, 990)
# Stretches where nothing but the window's own surface shows.
PLAIN_AREAS = [
    (150, 2700, 1150, 400),    # left of the title, below the frames
    (150, 6600, 4400, 1400),   # below the notes, left of the button
    (9800, 2700, 1200, 5400),  # right of the notes
]


def pixels(twips, dpi=96):
    return int(twips * dpi / 1440 + 0.5)


def pixel_rect(rect, dpi=96):
    left, top, width, height = rect
    x, y = pixels(left, dpi), pixels(top, dpi)
    return (x, y, pixels(left + width, dpi) - x, pixels(top + height, dpi) - y)


def inset(rect, by):
    x, y, w, h = rect
    return (x + by, y + by, w - 2 * by, h - 2 * by)


def wait_until(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.1)


def wine_env(base):
    env = dict(base)
    env.update(WINEPREFIX=PREFIX, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    return env


def prepare_prefix():
    """Makes the tests' own Wine prefix once; later runs reuse it."""
    for tool in ("wine", "wineboot", "wineserver", "Xvfb", "xdotool", "xwininfo", "xprop", "xwd",
                 "convert"):
        if shutil.which(tool) is None:
            raise RuntimeError(tool + " is missing: install scripts/windows-packages.txt")
    if not os.path.exists(os.path.join(PREFIX, "system.reg")):
        env = wine_env(os.environ)
        env.pop("DISPLAY", None)
        subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)
        subprocess.run(["wineserver", "-w"], env=env, timeout=300)


class Picture:
    """An RGB screenshot of one window."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def region(self, rect):
        x0, y0, w, h = rect
        for y in range(max(0, y0), min(self.height, y0 + h)):
            for x in range(max(0, x0), min(self.width, x0 + w)):
                yield x, y, self.at(x, y)

    def share_of(self, rect, colour):
        values = [c for _, _, c in self.region(rect)]
        return sum(1 for c in values if c == colour) / max(1, len(values))

    def count_of(self, rect, colour):
        return sum(1 for _, _, c in self.region(rect) if c == colour)

    def dark_rows(self, rect):
        return sorted({y for _, y, c in self.region(rect) if max(c) < 96})


def text_lines(rows, gap=2):
    """Groups rows of dark pixels into lines of text."""
    lines = []
    for row in rows:
        if lines and row - lines[-1][1] <= gap + 1:
            lines[-1][1] = row
        else:
            lines.append([row, row])
    return lines


class WineDisplay:
    """Xvfb on a free display number, optionally with openbox, and Wine programs on it."""

    def __init__(self, window_manager=False, size=(1280, 1024)):
        self.window_manager = window_manager
        self.size = size
        self.processes = []
        self.env = None

    def __enter__(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % self.size,
             "-dpi", "96", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(xvfb)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.env = wine_env(os.environ)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        self.env.pop("XAUTHORITY", None)
        self.end_wine()  # nothing left over from a test before
        if self.window_manager:
            if shutil.which("openbox") is None:
                raise unittest.SkipTest("openbox is not installed")
            self.processes.append(subprocess.Popen(
                ["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL))
            wait_until(lambda: "window id" in self.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False),
                START_TIMEOUT, "openbox")
        return self

    def end_wine(self):
        """Ends every Wine process of the prefix and waits until its server is gone, so that
        the next program does not meet a server that is shutting down."""
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=START_TIMEOUT)
        subprocess.run(["wineserver", "-w"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=START_TIMEOUT)

    def __exit__(self, *exc):
        # Every Wine process of the prefix ends with the display it was shown on.
        self.end_wine()
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
            process.wait()
        return False

    def run(self, command, check=True):
        result = subprocess.run(command, env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=END_TIMEOUT)
        if check and result.returncode != 0:
            raise AssertionError("%s failed: %s" % (command, result.stderr.decode()))
        return result.stdout.decode(errors="replace")

    def start(self, program):
        process = subprocess.Popen(["wine", program], env=self.env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.processes.append(process)
        return process

    def find_window(self, pattern, process):
        def found():
            if process.poll() is not None:
                raise AssertionError("the program ended early with status %d: %s"
                                     % (process.returncode, process.stderr.read().decode()))
            ids = self.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                           check=False).split()
            return ids[0] if ids else None
        return wait_until(found, START_TIMEOUT, "a window named " + pattern)

    def geometry(self, window):
        info = self.run(["xwininfo", "-id", window])
        value = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"),
                value("Width"), value("Height"))

    def xwd(self, window):
        return subprocess.run(["xwd", "-id", window, "-silent"], env=self.env,
                              stdout=subprocess.PIPE, check=True, timeout=END_TIMEOUT).stdout

    def capture(self, window):
        ppm = subprocess.run(["convert", "xwd:-", "-depth", "8", "ppm:-"], input=self.xwd(window),
                             stdout=subprocess.PIPE, check=True, timeout=END_TIMEOUT).stdout
        # The header may carry the window's name as a comment.
        match = re.match(rb"P6\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        width, height = int(match.group(1)), int(match.group(2))
        return Picture(width, height, ppm[match.end():])

    def save(self, window, name):
        """Keeps a picture of the window for a failing test to show."""
        folder = os.environ.get("PRAVELON_WINDOW_TEST_PICTURES", tempfile.gettempdir())
        path = os.path.join(folder, name + ".png")
        subprocess.run(["convert", "xwd:-", path], input=self.xwd(window), timeout=END_TIMEOUT)
        return path

    def xdotool(self, *arguments):
        self.run(["xdotool"] + list(arguments))

    def set_logical_dpi(self, dpi):
        """The prefix's DPI setting (None: the default, 96), read by programs started after."""
        key = r"HKCU\Control Panel\Desktop"
        if dpi is None:
            command = ["wine", "reg", "delete", key, "/v", "LogPixels", "/f"]
        else:
            command = ["wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                       str(dpi), "/f"]
        subprocess.run(command, env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=START_TIMEOUT)
        self.end_wine()


def ended(process, timeout=END_TIMEOUT):
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        raise AssertionError("the program did not end")


def still_running(process, seconds=1.0):
    try:
        process.wait(seconds)
    except subprocess.TimeoutExpired:
        return True
    return False


def notes_shown(display, window, dpi=96):
    """A picture of the window once it is painted and its notes are in: the notes box light,
    with text in it (an X window not yet painted is black, which would pass for text)."""
    picture = display.capture(window)
    box = inset(pixel_rect(NOTES, dpi), 3)
    painted = picture.share_of(box, LIGHT_BOX) > 0.5
    return picture if painted and picture.dark_rows(box) else None


def button_centre():
    x, y, w, h = pixel_rect(BUTTON)
    return x + w // 2, y + h // 2


class MainWindow(unittest.TestCase):
    """The window as it shows, and the ways to end it: each ends with status 0."""

    def start(self, display):
        process = display.start(PROGRAM)
        window = display.find_window(MAIN_TITLE_PATTERN, process)
        picture = wait_until(lambda: notes_shown(display, window), START_TIMEOUT, "the notes")
        return process, window, picture

    def test_layout_and_colours(self):
        with WineDisplay() as display:
            process, window, picture = self.start(display)
            _, _, width, height = display.geometry(window)
            self.assertEqual((width, height), (738, 545), "the client area")
            self.assertEqual((picture.width, picture.height), (738, 545))
            saved = display.save(window, "pravelon-windows")
            context = "(picture: %s)" % saved

            for area in PLAIN_AREAS:
                self.assertEqual(picture.share_of(pixel_rect(area), WINDOW), 1.0,
                                 "window surface %s %s" % (area, context))
            self.assertGreater(picture.share_of(inset(pixel_rect(LABEL1), 3), LIGHT_BOX), 0.5,
                               "Label1 " + context)
            self.assertGreater(picture.share_of(inset(pixel_rect(NOTES), 3), LIGHT_BOX), 0.5,
                               "ScrittaNoteGenerali " + context)
            self.assertGreater(picture.share_of(inset(pixel_rect(BUTTON), 4), BUTTON_FACE), 0.4,
                               "TastoChiudi " + context)
            banner = pixel_rect(BANNER)
            self.assertGreater(picture.count_of(banner, BLUE), 100, "blue banner " + context)
            self.assertGreater(picture.count_of(banner, BLACK), 100, "black banner " + context)
            logo = [c for _, _, c in picture.region(inset(pixel_rect(LOGO), 3))]
            self.assertGreater(sum(1 for c in logo if c != WINDOW) / len(logo), 0.5,
                               "the logo " + context)
            # Eight lines of notes, each on one line of the box.
            box = inset(pixel_rect(NOTES), 2)
            lines = text_lines(picture.dark_rows(box))
            self.assertEqual(len(lines), 8, "lines of notes %s: %s" % (context, lines))

            properties = display.run(["xprop", "-id", window])
            self.assertIn('_NET_WM_NAME(UTF8_STRING) = "%s"' % MAIN_TITLE, properties)
            display.xdotool("key", "Return")
            self.assertEqual(ended(process), 0)

    def test_144_dpi(self):
        # The system's DPI setting, for this test only: the program lays itself out at it.
        # (Wine tells every program the real DPI; on Windows the manifest's DPI awareness,
        # which the PE test checks, is what makes it so.)
        with WineDisplay() as display:
            display.set_logical_dpi(144)
            try:
                process = display.start(PROGRAM)
                window = display.find_window(MAIN_TITLE_PATTERN, process)
                _, _, width, height = display.geometry(window)
                self.assertLessEqual(abs(width - 1107), 1, (width, height))
                self.assertLessEqual(abs(height - 818), 1, (width, height))
                notes = inset(pixel_rect(NOTES, 144), 3)
                picture = wait_until(lambda: notes_shown(display, window, 144), START_TIMEOUT,
                                     "the notes")
                saved = display.save(window, "pravelon-windows-144")
                lines = text_lines(picture.dark_rows(notes))
                self.assertEqual(len(lines), 8, "lines of notes at 144 DPI (picture: %s)" % saved)
                self.assertGreater(picture.share_of(inset(pixel_rect(BUTTON, 144), 6), BUTTON_FACE),
                                   0.4, saved)
                display.xdotool("key", "--window", window, "Return")
                self.assertEqual(ended(process), 0)
            finally:
                display.set_logical_dpi(None)

    def test_not_resizable_under_a_window_manager(self):
        with WineDisplay(window_manager=True) as display:
            process, window, _ = self.start(display)
            properties = display.run(["xprop", "-id", window])
            self.assertIn("program specified minimum size: 738 by 545", properties)
            self.assertIn("program specified maximum size: 738 by 545", properties)
            display.xdotool("key", "Return")
            self.assertEqual(ended(process), 0)

    def test_click_on_the_button(self):
        with WineDisplay() as display:
            process, window, _ = self.start(display)
            x, y = button_centre()
            display.xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")
            self.assertEqual(ended(process), 0)

    def test_press_on_the_button_released_elsewhere_does_nothing(self):
        with WineDisplay() as display:
            process, window, _ = self.start(display)
            x, y = button_centre()
            display.xdotool("mousemove", "--window", window, str(x), str(y), "mousedown", "1")
            time.sleep(0.3)
            pressed = display.capture(window)
            display.xdotool("mousemove", "--window", window, "20", str(y), "mouseup", "1")
            self.assertTrue(still_running(process), "a release outside the button clicked it")
            released = display.capture(window)
            face = pixel_rect(BUTTON)
            self.assertNotEqual(list(pressed.region(face)), list(released.region(face)),
                                "held, the button looks pressed")
            display.xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")
            self.assertEqual(ended(process), 0)

    def test_keys(self):
        for key in ("space", "Return"):
            with self.subTest(key=key), WineDisplay() as display:
                process, window, _ = self.start(display)
                display.xdotool("keydown", "--window", window, key)
                if key == "space":
                    # Space clicks when it is let go, as a push button does.
                    self.assertTrue(still_running(process), "space clicked before its release")
                display.xdotool("keyup", "--window", window, key)
                self.assertEqual(ended(process), 0)

    def test_other_keys_do_nothing(self):
        with WineDisplay() as display:
            process, window, _ = self.start(display)
            display.xdotool("key", "--window", window, "Escape", "a", "Tab", "F4")
            self.assertTrue(still_running(process))
            display.xdotool("key", "--window", window, "space")
            self.assertEqual(ended(process), 0)

    def test_closing_through_the_frame(self):
        cases = [
            ("the window manager's close (Alt+F4)", True, ["key", "alt+F4"]),
            ("Alt+F4 without a window manager", False, ["key", "alt+F4"]),
        ]
        for name, window_manager, command in cases:
            with self.subTest(name), WineDisplay(window_manager=window_manager) as display:
                process, window, _ = self.start(display)
                display.xdotool(*command)
                self.assertEqual(ended(process), 0)


class ErrorMessageBox(unittest.TestCase):
    """The error routine's box, shown for real by Windows' own MessageBoxW."""

    def test_title_and_closing(self):
        for key in ("Return", "space"):
            with self.subTest(key=key), WineDisplay() as display:
                process = display.start(ERRORBOX)
                window = display.find_window("^VARELO$", process)
                properties = display.run(["xprop", "-id", window])
                self.assertIn('_NET_WM_NAME(UTF8_STRING) = "VARELO"', properties)
                picture = display.capture(window)
                display.save(window, "pravelon-windows-varelo")
                # Some text in it, and the exclamation sign's yellow.
                self.assertGreater(len(picture.dark_rows((0, 0, picture.width, picture.height))), 10)
                warm = sum(1 for _, _, (r, g, b) in picture.region(
                    (0, 0, picture.width // 4, picture.height)) if r > 180 and g > 150 and b < 100)
                self.assertGreater(warm, 20, "the exclamation sign")
                self.assertTrue(still_running(process), "the box did not wait")
                display.xdotool("key", "--window", window, key)
                # Critical phase: the error routine ends the program.
                self.assertEqual(ended(process), 1)


def main():
    global PROGRAM, ERRORBOX
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--errorbox", required=True)
    known, rest = parser.parse_known_args()
    PROGRAM, ERRORBOX = os.path.abspath(known.program), os.path.abspath(known.errorbox)
    prepare_prefix()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
