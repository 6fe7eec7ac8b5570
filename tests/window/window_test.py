#!/usr/bin/env python3
"""Window tests of the real Linux program under a virtual display.

Each test starts its own Xvfb (on a display number that Xvfb picks), with or without the
openbox window manager, runs `pravelon` (or `pravelon_errorbox`), looks at the window through
xwininfo, xprop and xwd screenshots, drives it with xdotool and checks how the process ends.

    window_test.py --program PATH --errorbox PATH [unittest arguments, e.g. a test name]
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

MAIN_TITLE = "Pravelon (Installatore Universale)"
MAIN_TITLE_PATTERN = r"^Pravelon \(Installatore Universale\)$"

# Limits against hangs only; nothing here measures speed.
START_TIMEOUT = 30.0
END_TIMEOUT = 15.0

WINDOW = (192, 192, 192)
LIGHT_BOX = (224, 224, 224)
BUTTON_FACE = (180, 180, 180)
BLUE = (0, 0, 255)
BLACK = (0, 0, 0)

# The window's layout in twips: (left, top, width, height), in client coordinates.
CLIENT = (0, 0, 11070, 8175)
FRAME1 = (7620, 870, 3360, 1740)
FRAME2 = (45, 870, 7590, 1740)
LOGO = (45 + 105, 870 + 120, 3420, 1500)
BUTTON = (4746, 6975, 1488, 912)
LABEL1 = (1410, 3720, 8175, 420)
NOTES = (1410, 4140, 8175, 2370)
BANNER = (983, 0, 8970 + 135, 990)
# Stretches where nothing but the window's own surface shows.
PLAIN_AREAS = [
    (150, 2700, 1150, 400),   # left of the title, below the frames
    (150, 6600, 4400, 1400),  # below the notes, left of the button
    (9800, 2700, 1200, 5400),  # right of the notes
]


def pixels(twips, dpi):
    """Twips to pixels at dpi, to the nearest pixel."""
    return int(twips * dpi / 1440 + 0.5)


def pixel_rect(rect, dpi):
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
        """The rows of rect (picture coordinates) that hold a dark (text) pixel."""
        rows = set()
        for x, y, c in self.region(rect):
            if max(c) < 96:
                rows.add(y)
        return sorted(rows)


def text_lines(rows, gap=2):
    """Groups rows of dark pixels into lines of text: runs separated by more than gap rows."""
    lines = []
    for row in rows:
        if lines and row - lines[-1][1] <= gap + 1:
            lines[-1][1] = row
        else:
            lines.append([row, row])
    return lines


class VirtualDisplay:
    """Xvfb on a free display number, optionally with openbox."""

    def __init__(self, dpi=96, window_manager=False, size=None):
        self.dpi = dpi
        self.window_manager = window_manager
        self.size = size or (1280 * dpi // 96, 1024 * dpi // 96)
        self.processes = []
        self.env = None

    def __enter__(self):
        for tool in ("Xvfb", "xdotool", "xwininfo", "xprop", "xwd", "convert"):
            if shutil.which(tool) is None:
                raise RuntimeError(tool + " is missing: install scripts/linux-packages.txt")
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % self.size, "-dpi", str(self.dpi), "-nolisten", "tcp"],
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
        self.env = dict(os.environ)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        for name in ("PRAVELON_DPI", "XAUTHORITY"):
            self.env.pop(name, None)
        if self.window_manager:
            config = os.path.join(os.path.dirname(os.path.abspath(__file__)), "openbox-rc.xml")
            command = ["openbox", "--sm-disable"]
            if os.path.exists(config):
                command += ["--config-file", config]
            self.processes.append(subprocess.Popen(
                command, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            wait_until(lambda: "window id" in self.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False),
                START_TIMEOUT, "openbox")
        return self

    def __exit__(self, *exc):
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

    def start(self, program, extra_env=None):
        env = dict(self.env)
        env.update(extra_env or {})
        process = subprocess.Popen([program], env=env, stdout=subprocess.PIPE,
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

    def capture(self, window):
        xwd = subprocess.run(["xwd", "-id", window, "-silent"], env=self.env,
                             stdout=subprocess.PIPE, check=True, timeout=END_TIMEOUT)
        ppm = subprocess.run(["convert", "xwd:-", "-depth", "8", "ppm:-"], input=xwd.stdout,
                             stdout=subprocess.PIPE, check=True, timeout=END_TIMEOUT).stdout
        # P6, width, height, maximum, each after blanks or "#" comment lines, then one blank.
        match = re.match(rb"P6(?:(?:\s|#[^\n]*\n)+(\d+)){3}\s", ppm)
        header = re.findall(rb"(?<![#\w])(\d+)", re.sub(rb"#[^\n]*\n", b"\n", ppm[:match.end()]))
        width, height = int(header[0]), int(header[1])
        return Picture(width, height, ppm[match.end():])

    def xdotool(self, *arguments):
        self.run(["xdotool"] + list(arguments))

    def save(self, window, name):
        """Keeps a picture of the window for a failing test to show."""
        folder = os.environ.get("PRAVELON_WINDOW_TEST_PICTURES", tempfile.gettempdir())
        path = os.path.join(folder, name + ".png")
        xwd = subprocess.run(["xwd", "-id", window, "-silent"], env=self.env,
                             stdout=subprocess.PIPE, timeout=END_TIMEOUT).stdout
        subprocess.run(["convert", "xwd:-", path], input=xwd, timeout=END_TIMEOUT)
        return path


def ended(process, timeout=END_TIMEOUT):
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        raise AssertionError("the program did not end")


def still_running(process, seconds=0.7):
    try:
        process.wait(seconds)
    except subprocess.TimeoutExpired:
        return True
    return False


def notes_shown(display, window, dpi):
    picture = display.capture(window)
    return picture if picture.dark_rows(inset(pixel_rect(NOTES, dpi), 3)) else None


class MainWindowLayout(unittest.TestCase):
    """The window as it shows: size, place, properties and colours at two DPIs."""

    def check_layout(self, display, window, dpi, expected_size):
        x, y, width, height = display.geometry(window)
        self.assertLessEqual(abs(width - expected_size[0]), 1, (width, height))
        self.assertLessEqual(abs(height - expected_size[1]), 1, (width, height))

        picture = wait_until(lambda: notes_shown(display, window, dpi), START_TIMEOUT,
                             "the general notes")
        saved = display.save(window, "pravelon-%d" % dpi)
        context = "at %d DPI (picture: %s)" % (dpi, saved)

        for area in PLAIN_AREAS:
            self.assertEqual(picture.share_of(pixel_rect(area, dpi), WINDOW), 1.0,
                             "window surface %s %s" % (area, context))
        self.assertGreater(picture.share_of(inset(pixel_rect(LABEL1, dpi), 3), LIGHT_BOX), 0.5,
                           "Label1 " + context)
        self.assertGreater(picture.share_of(inset(pixel_rect(NOTES, dpi), 3), LIGHT_BOX), 0.5,
                           "ScrittaNoteGenerali " + context)
        self.assertGreater(picture.share_of(inset(pixel_rect(BUTTON, dpi), 4), BUTTON_FACE), 0.4,
                           "TastoChiudi " + context)
        banner = pixel_rect(BANNER, dpi)
        self.assertGreater(picture.count_of(banner, BLUE), 100, "blue banner " + context)
        self.assertGreater(picture.count_of(banner, BLACK), 100, "black banner " + context)
        # The frames cover the banner's lowest rows: none of its colour below their top edge.
        below = pixel_rect((BANNER[0], 900, BANNER[2], 90), dpi)
        self.assertEqual(picture.count_of(below, BLUE), 0, "frames over the banner " + context)
        # The logo's 224 x 96 pixels are mostly not the window's grey.
        logo = [c for _, _, c in picture.region(inset(pixel_rect(LOGO, dpi), 2))]
        self.assertGreater(sum(1 for c in logo if c != WINDOW), 224 * 96 // 2, "the logo " + context)
        for frame in (FRAME1, FRAME2):
            fx, fy, fw, fh = pixel_rect(frame, dpi)
            bottom_strip = (fx + 4, fy + fh - 5, fw - 8, 2)
            self.assertEqual(picture.share_of(bottom_strip, WINDOW), 1.0,
                             "inside the frame %s %s" % (frame, context))

        # Eight lines of notes, each on one line of the box, all inside it.
        box = inset(pixel_rect(NOTES, dpi), 2)
        lines = text_lines(picture.dark_rows(box))
        self.assertEqual(len(lines), 8, "lines of notes %s: %s" % (context, lines))
        self.assertLess(lines[-1][1], box[1] + box[3] - 1, context)
        return x, y, width, height

    def test_96_dpi_without_window_manager(self):
        with VirtualDisplay(dpi=96) as display:
            process = display.start(PROGRAM)
            window = display.find_window(MAIN_TITLE_PATTERN, process)
            x, y, width, height = self.check_layout(display, window, 96, (738, 545))
            # Centred on the 1280 x 1024 screen.
            self.assertLessEqual(abs(x + width / 2 - 640), 2)
            self.assertLessEqual(abs(y + height / 2 - 512), 2)

            properties = display.run(["xprop", "-id", window])
            self.assertIn('WM_NAME(STRING) = "%s"' % MAIN_TITLE, properties)
            self.assertIn('_NET_WM_NAME(UTF8_STRING) = "%s"' % MAIN_TITLE, properties)
            self.assertIn("program specified minimum size: 738 by 545", properties)
            self.assertIn("program specified maximum size: 738 by 545", properties)
            self.assertIn("WM_DELETE_WINDOW", properties)
            self.assertIn("Icon (48 x 48)", properties)
            self.assertIn("Icon (32 x 32)", properties)
            self.assertIn("_NET_WM_PID(CARDINAL) = %d" % process.pid, properties)
            display.xdotool("key", "Return")
            self.assertEqual(ended(process), 0)

    def test_144_dpi_from_the_screen_under_openbox(self):
        with VirtualDisplay(dpi=144, window_manager=True) as display:
            process = display.start(PROGRAM)
            window = display.find_window(MAIN_TITLE_PATTERN, process)
            self.check_layout(display, window, 144, (1107, 818))
            display.xdotool("key", "Return")
            self.assertEqual(ended(process), 0)

    def test_dpi_override(self):
        with VirtualDisplay(dpi=96) as display:
            process = display.start(PROGRAM, {"PRAVELON_DPI": "144"})
            window = display.find_window(MAIN_TITLE_PATTERN, process)
            _, _, width, height = display.geometry(window)
            self.assertEqual((width, height), (1107, 818))
            display.xdotool("key", "Return")
            self.assertEqual(ended(process), 0)


class MainWindowInput(unittest.TestCase):
    """The button by mouse and keyboard, and the frame's close: each ends with status 0."""

    def start(self, display):
        process = display.start(PROGRAM)
        window = display.find_window(MAIN_TITLE_PATTERN, process)
        wait_until(lambda: notes_shown(display, window, 96), START_TIMEOUT, "the notes")
        return process, window

    def button_centre(self):
        x, y, w, h = pixel_rect(BUTTON, 96)
        return x + w // 2, y + h // 2

    def test_click_on_the_button(self):
        for window_manager in (False, True):
            with self.subTest(window_manager=window_manager), \
                    VirtualDisplay(window_manager=window_manager) as display:
                process, window = self.start(display)
                x, y = self.button_centre()
                display.xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")
                self.assertEqual(ended(process), 0)

    def test_press_on_the_button_released_elsewhere_does_nothing(self):
        with VirtualDisplay() as display:
            process, window = self.start(display)
            # Held, the button looks pressed (its face moves); let go, it looks as before.
            face = pixel_rect(BUTTON, 96)
            before = list(display.capture(window).region(face))
            looks = lambda: list(display.capture(window).region(face))
            x, y = self.button_centre()
            display.xdotool("mousemove", "--window", window, str(x), str(y), "mousedown", "1")
            wait_until(lambda: looks() != before, START_TIMEOUT, "the pressed look")
            display.xdotool("mousemove", "--window", window, "20", str(y), "mouseup", "1")
            wait_until(lambda: looks() == before, START_TIMEOUT, "the look from before the press")
            self.assertTrue(still_running(process), "a release outside the button clicked it")
            display.xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")
            self.assertEqual(ended(process), 0)

    def test_keys(self):
        for key in ("space", "Return", "KP_Enter"):
            with self.subTest(key=key), VirtualDisplay(window_manager=True) as display:
                process, window = self.start(display)
                display.xdotool("keydown", key)
                if key == "space":
                    # Space clicks when it is let go, as a push button does.
                    self.assertTrue(still_running(process), "space clicked before its release")
                display.xdotool("keyup", key)
                self.assertEqual(ended(process), 0)

    def test_other_keys_do_nothing(self):
        with VirtualDisplay() as display:
            process, window = self.start(display)
            display.xdotool("key", "Escape", "a", "Tab", "F4")
            self.assertTrue(still_running(process))
            display.xdotool("key", "space")
            self.assertEqual(ended(process), 0)

    def test_closing_through_the_frame(self):
        cases = [
            ("openbox's Alt+F4 (WM_DELETE_WINDOW)", True, ["key", "alt+F4"]),
            ("Alt+F4 without a window manager", False, ["key", "alt+F4"]),
            ("the window destroyed", True, ["windowclose", "%WINDOW%"]),
        ]
        for name, window_manager, command in cases:
            with self.subTest(name), VirtualDisplay(window_manager=window_manager) as display:
                process, window = self.start(display)
                display.xdotool(*[window if part == "%WINDOW%" else part for part in command])
                self.assertEqual(ended(process), 0)
                self.assertEqual(process.stderr.read(), b"")


class WithoutDisplay(unittest.TestCase):
    def test_one_line_on_standard_error_and_a_failure_status(self):
        for display in (None, ":9876"):
            with self.subTest(display=display):
                env = dict(os.environ)
                env.pop("DISPLAY", None)
                if display:
                    env["DISPLAY"] = display
                result = subprocess.run([PROGRAM], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, timeout=END_TIMEOUT)
                self.assertNotEqual(result.returncode, 0)
                self.assertGreater(result.returncode, 0, "ended by a signal")
                lines = result.stderr.decode().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn("display", lines[0])
                self.assertEqual(result.stdout, b"")

    def test_message_box_goes_to_standard_error(self):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        result = subprocess.run([ERRORBOX], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=END_TIMEOUT)
        self.assertGreater(result.returncode, 0)
        text = result.stderr.decode()
        self.assertIn("VARELO", text)
        self.assertIn("ERRORE 52/0", text)
        self.assertIn("CHIAMARE L'ASSISTENZA", text)


class ErrorMessageBox(unittest.TestCase):
    """The error routine's box, shown for real: its title, its lines, its one button."""

    def start(self, display):
        process = display.start(ERRORBOX)
        window = display.find_window("^VARELO$", process)
        return process, window

    def test_title_and_lines(self):
        with VirtualDisplay(window_manager=True) as display:
            process, window = self.start(display)
            properties = display.run(["xprop", "-id", window])
            self.assertIn('WM_NAME(STRING) = "VARELO"', properties)
            self.assertIn('_NET_WM_NAME(UTF8_STRING) = "VARELO"', properties)
            self.assertIn("_NET_WM_WINDOW_TYPE_DIALOG", properties)

            picture = display.capture(window)
            saved = display.save(window, "pravelon-varelo")
            # The text's two lines beside the sign, above the button and its margins.
            text_area = (picture.width // 8, 0, picture.width, picture.height - 50)
            lines = text_lines(picture.dark_rows(text_area))
            self.assertEqual(len(lines), 2, "%s (picture: %s)" % (lines, saved))
            # The sign: yellow-ish pixels at the left.
            sign = (0, 0, picture.width // 8, picture.height - 50)
            warm = sum(1 for _, _, (r, g, b) in picture.region(sign) if r > 180 and b < 100)
            self.assertGreater(warm, 20, saved)

            self.assertTrue(still_running(process), "the box did not wait")
            display.xdotool("key", "Return")
            self.assertEqual(ended(process), 1)

    def test_ways_to_close_it(self):
        cases = [
            ("Enter", False, ["key", "Return"]),
            ("Space", False, ["key", "space"]),
            ("Escape", True, ["key", "Escape"]),
            ("click on OK", True, ["click"]),
            ("the window manager's close", True, ["key", "alt+F4"]),
        ]
        for name, window_manager, command in cases:
            with self.subTest(name), VirtualDisplay(window_manager=window_manager) as display:
                process, window = self.start(display)
                if command == ["click"]:
                    _, _, width, height = display.geometry(window)
                    # The one button, centred at the bottom.
                    display.xdotool("mousemove", "--window", window, str(width // 2),
                                    str(height - pixels(12 * 15 + 13 * 15, 96)), "click", "1")
                else:
                    wait_until(lambda: display.run(["xdotool", "getwindowfocus"]).strip()
                               == window, START_TIMEOUT, "the box to take the focus")
                    display.xdotool(*command)
                self.assertEqual(ended(process), 1, name)


def main():
    global PROGRAM, ERRORBOX
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--errorbox", required=True)
    known, rest = parser.parse_known_args()
    PROGRAM, ERRORBOX = os.path.abspath(known.program), os.path.abspath(known.errorbox)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
