#!/usr/bin/env python3
"""The user's settings, with the real Linux program under Xvfb: the window fits the work area
of its screen at any DPI, follows the desktop's XSETTINGS (served by xsettingsd, changed while
the window shows: SIGHUP makes it read its file again) for the DPI and a high-contrast theme,
and a window closed while one of its boxes is up ends the program.

    settings_test.py --program PATH --errorbox PATH [unittest arguments, e.g. a test name]
"""

import ctypes
import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "support"))
sys.path.insert(0, HERE)
import screen  # noqa: E402
import window_look  # noqa: E402
import window_test  # noqa: E402
from window_cases import contrast  # noqa: E402
from main_window import (BANNER, BLUE, BUTTON, FRAME1, FRAME2, MAIN_TITLE_PATTERN,  # noqa: E402
                         NOTES, PLAIN_AREAS, WINDOW, client_rect)
from screen import inset, pixel_rect, wait_until  # noqa: E402

PROGRAM = None
ERRORBOX = None
START_TIMEOUT = window_test.START_TIMEOUT
ended = window_test.ended

SCREENSHOT = window_test.SCREENSHOT
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
TITLE = client_rect("Label3")
TITLE_RED = (192, 0, 0)


def design_dpi(width, height):
    """The DPI at which the design's client area is width x height, or None."""
    for dpi in range(24, 481):
        if window_look.client_size(dpi) == (width, height):
            return dpi
    return None


class SettingsDisplay(window_test.VirtualDisplay):
    """A virtual display, its work area and its windows' frames."""

    def cardinals(self, window, name):
        """A CARDINAL property of a window (or of the root window) as a list, [] without it."""
        where = ["-root"] if window is None else ["-id", window]
        text = self.run(["xprop"] + where + [name], check=False)
        match = re.search(r"= (.*)", text)
        return [int(v) for v in match.group(1).split(",")] if match else []

    def outer_rect(self, window):
        """The window with its frame: (x, y, width, height) on the screen."""
        x, y, width, height = self.geometry(window)
        left, right, top, bottom = self.cardinals(window, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0]
        return (x - left, y - top, width + left + right, height + top + bottom)

    def work_area(self):
        area = self.cardinals(None, "_NET_WORKAREA")
        return tuple(area[:4]) if area else (0, 0) + self.size


def inside(rect, area):
    x, y, width, height = rect
    ax, ay, aw, ah = area
    return x >= ax and y >= ay and x + width <= ax + aw and y + height <= ay + ah


def start(display, env=None):
    process = display.start(PROGRAM, env)
    window = display.find_window(MAIN_TITLE_PATTERN, process)
    return process, window


def whole_notes(display, window, dpi):
    picture = display.capture(window)
    return picture if len(window_look.notes_lines(picture, dpi)) >= 8 else None


def fitted_size(display, window):
    """The window's client rect once it lies inside the work area with its frame."""
    def fits():
        outer = display.outer_rect(window)
        return outer if inside(outer, display.work_area()) else None
    wait_until(fits, START_TIMEOUT, "the window inside the work area %s: %s"
               % (display.work_area(), display.outer_rect(window)))
    return display.geometry(window)


def check_fit(test, display, window, dpi, context):
    """The window inside the work area with its frame, drawn at the largest DPI up to `dpi` at
    which it fits there, the whole design at that DPI; returns that DPI."""
    x, y, width, height = fitted_size(display, window)
    outer = display.outer_rect(window)
    area = display.work_area()
    fitted = design_dpi(width, height)
    test.assertIsNotNone(fitted, "%dx%d is the design at no DPI %s" % (width, height, context))
    test.assertLessEqual(fitted, dpi, context)
    if fitted < dpi:
        # The largest that fits: one more and the window with its frame would not.
        frame_width, frame_height = outer[2] - width, outer[3] - height
        more = window_look.client_size(fitted + 1)
        test.assertTrue(more[0] + frame_width > area[2] or more[1] + frame_height > area[3],
                        "%d DPI would fit too %s" % (fitted + 1, context))
    picture = wait_until(lambda: whole_notes(display, window, fitted), START_TIMEOUT,
                         "the eight lines of notes")
    saved = display.save(window, "pravelon-fit-%s" % re.sub(r"\W+", "-", context))
    window_look.check_look(test, picture, fitted, "%s (picture: %s)" % (context, saved))
    # The button shows whole, on the screen.
    bx, by, bw, bh = pixel_rect(BUTTON, fitted)
    test.assertTrue(inside((x + bx, y + by, bw, bh), area), context)
    print("%s: window %s, frame and all %s, work area %s, drawn at %d DPI (%s)"
          % (context, (x, y, width, height), outer, area, fitted, saved), file=sys.stderr)
    return fitted


class FitsTheWorkArea(unittest.TestCase):
    """Where the design at the screen's DPI would not fit, the whole design scaled to the largest
    DPI at which the window with its frame fits the work area; where it fits, the design."""

    def test_high_dpis_on_small_screens(self):
        cases = [(192, (1920, 1080), True), (192, (1920, 1080), False),
                 (144, (1366, 768), True), (144, (1366, 768), False),
                 (192, (640, 480), True), (96, (1280, 1024), True)]
        for dpi, size, window_manager in cases:
            context = "%d DPI on %dx%d%s" % (dpi, size[0], size[1],
                                             " under openbox" if window_manager else "")
            with self.subTest(context), SettingsDisplay(dpi=dpi, size=size,
                                                        window_manager=window_manager) as display:
                process, window = start(display)
                fitted = check_fit(self, display, window, dpi, context)
                if size == (1280, 1024):
                    self.assertEqual(fitted, 96, "the design itself where it fits")
                display.xdotool("key", "Return")
                self.assertEqual(ended(process), 0)

    def test_a_panels_work_area_at_start_and_when_it_changes(self):
        # No window manager: the work area is what the root window says, here a panel's 40
        # pixels at the top of a 1366x768 screen, then 80.
        with SettingsDisplay(dpi=144, size=(1366, 768)) as display:
            display.run(["xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                         "0, 40, 1366, 728"])
            process, window = start(display)
            self.assertLess(check_fit(self, display, window, 144, "below a panel"), 144)
            display.run(["xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                         "0, 80, 1366, 688"])
            wait_until(lambda: display.geometry(window)[1] >= 80, START_TIMEOUT,
                       "the window below the larger panel")
            check_fit(self, display, window, 144, "below a larger panel")
            display.xdotool("key", "Return")
            self.assertEqual(ended(process), 0)


def colours_of(picture, rect):
    return {colour for _, _, colour in picture.region(rect)}


class FollowsTheDesktopsSettings(unittest.TestCase):
    """Xft/DPI and a high-contrast Net/ThemeName from the desktop's settings manager, at start
    and while the window shows."""

    def check_high_contrast(self, picture, text, background, context):
        # The window's own surface, the notes box and the button's face: the theme's background.
        for area in PLAIN_AREAS:
            self.assertEqual(picture.share_of(pixel_rect(area), background), 1.0,
                             "%s %s" % (area, context))
        notes = inset(pixel_rect(NOTES), 3)
        self.assertGreater(picture.share_of(notes, background), 0.5, context)
        bx, by, bw, bh = pixel_rect(BUTTON)
        self.assertEqual(picture.at(bx + 6, by + bh // 2), background, "the face " + context)
        # The notes' text in the theme's text colour, readable at 7:1 or more against it.
        self.assertIn(text, colours_of(picture, notes), context)
        ratio = contrast(text, background)
        self.assertGreaterEqual(ratio, 7.0, context)
        print("%s: text %s on %s, contrast %.1f:1" % (context, text, background, ratio),
              file=sys.stderr)
        # The lines in the text's colour: the frames' etched line, the notes box's border, the
        # button's edges.
        for frame in (FRAME1, FRAME2):
            fx, fy, fw, _ = pixel_rect(frame)
            self.assertEqual(colours_of(picture, (fx + fw // 2, fy, 1, 2)), {text},
                             "%s's line %s" % (frame, context))
        nx, ny, _, nh = pixel_rect(NOTES)
        self.assertEqual(colours_of(picture, (nx, ny + nh // 2, 2, 1)), {text},
                         "the notes' border " + context)
        self.assertEqual(colours_of(picture, (bx, by + bh // 2, 2, 1)), {text},
                         "the button's edge " + context)
        # None of the banner's blue or the title's red.
        self.assertEqual(picture.count_of(pixel_rect(BANNER), BLUE), 0, context)
        self.assertEqual(picture.count_of(pixel_rect(TITLE), TITLE_RED), 0, context)

    def test_high_contrast_at_start_and_live(self):
        with SettingsDisplay(window_manager=True) as display:
            display.serve_settings({"Net/ThemeName": "HighContrast"})
            process, window = start(display)

            def painted(text, background):
                picture = display.capture(window)
                ok = picture.at(2, picture.height - 2) == background and \
                    text in colours_of(picture, inset(pixel_rect(NOTES), 3))
                return picture if ok else None

            themes = [("HighContrast", BLACK, WHITE), ("HighContrastInverse", WHITE, BLACK),
                      ("Adwaita-HighContrast", BLACK, WHITE)]
            for number, (theme, text, background) in enumerate(themes):
                if number > 0:
                    display.serve_settings({"Net/ThemeName": theme})
                picture = wait_until(lambda: painted(text, background), START_TIMEOUT,
                                     "the window in %s's colours" % theme)
                saved = display.save(window, "pravelon-" + theme)
                self.assertEqual(display.geometry(window)[2:], (738, 545), theme)
                self.check_high_contrast(picture, text, background,
                                         "%s (picture: %s)" % (theme, saved))

            # A theme that is not high contrast, then no settings manager at all: the design,
            # pixel for pixel as the README's screenshot.
            for step in ("Adwaita", None):
                if step:
                    display.serve_settings({"Net/ThemeName": step})
                else:
                    display.stop_serving()
                picture = wait_until(lambda: painted(BLACK, WINDOW), START_TIMEOUT,
                                     "the design's colours back")
                saved = display.save(window, "pravelon-after-high-contrast")
                self.assertIsNotNone(window_test.find_client(screen.png_picture(SCREENSHOT),
                                                             picture)[0],
                                     "not the screenshot's pixels (picture: %s)" % saved)

            # A settings manager that comes while the window shows.
            display.serve_settings({"Net/ThemeName": "HighContrastInverse"})
            picture = wait_until(lambda: painted(WHITE, BLACK), START_TIMEOUT,
                                 "the window in white on black from the new settings manager")
            self.check_high_contrast(picture, WHITE, BLACK, "from a new settings manager")
            display.xdotool("key", "Return")
            self.assertEqual(ended(process), 0)

    def test_the_dpi_at_start_and_live(self):
        # Xvfb says 96 DPI; the desktop says otherwise, then changes its mind, then goes.
        with SettingsDisplay(dpi=96, size=(1920, 1080), window_manager=True) as display:
            display.serve_settings({"Xft/DPI": 144 * 1024})
            process, window = start(display)
            steps = [(144 * 1024, 144), (96 * 1024, 96), (120 * 1024, 120)]
            for number, (value, dpi) in enumerate(steps):
                if number > 0:
                    display.serve_settings({"Xft/DPI": value})
                size = window_look.client_size(dpi)
                wait_until(lambda: display.geometry(window)[2:] == size, START_TIMEOUT,
                           "the window at %d DPI: %s" % (dpi, size))
                picture = wait_until(lambda: whole_notes(display, window, dpi), START_TIMEOUT,
                                     "the eight lines of notes at %d DPI" % dpi)
                saved = display.save(window, "pravelon-xft-dpi-%d" % dpi)
                window_look.check_look(self, picture, dpi, "Xft/DPI %d (picture: %s)"
                                       % (dpi, saved))
                self.assertTrue(inside(display.outer_rect(window), display.work_area()))

            # 192 DPI does not fit 1920x1080 with the frame: the largest DPI that does.
            display.serve_settings({"Xft/DPI": 192 * 1024})
            wait_until(lambda: display.geometry(window)[2] > window_look.client_size(150)[0],
                       START_TIMEOUT, "the window laid out for 192 DPI")
            check_fit(self, display, window, 192, "Xft/DPI 192 on 1920x1080")
            display.stop_serving()
            wait_until(lambda: display.geometry(window)[2:] == (738, 545), START_TIMEOUT,
                       "the window back at the screen's 96 DPI")
            display.xdotool("key", "Return")
            self.assertEqual(ended(process), 0)

    def test_the_box_in_high_contrast(self):
        with SettingsDisplay(window_manager=True) as display:
            display.serve_settings({"Net/ThemeName": "HighContrastInverse"})
            process = display.start(ERRORBOX)
            box = display.find_window("^VARELO$", process)

            def painted():
                picture = display.capture(box)
                text = [c for _, _, c in picture.region(window_test.box_text_area(picture, 96))]
                return picture if WHITE in text and text.count(BLACK) > len(text) // 2 else None

            picture = wait_until(painted, START_TIMEOUT, "the box in white on black")
            saved = display.save(box, "pravelon-varelo-high-contrast")
            self.assertEqual(picture.at(picture.width // 2, 2), BLACK, saved)
            display.xdotool("key", "Return")
            self.assertEqual(ended(process), 1)


class _ClientMessage(ctypes.Structure):
    # Xlib's XClientMessageEvent, in an XEvent's 24 longs.
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


def send_close_request(display, window):
    """WM_DELETE_WINDOW to the window, as a window manager's close sends it."""
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = xlib.XOpenDisplay(display.env["DISPLAY"].encode())
    if not connection:
        raise AssertionError("cannot open " + display.env["DISPLAY"])
    try:
        message = _ClientMessage(type=33, display=connection, window=int(window),  # ClientMessage
                                 message_type=xlib.XInternAtom(connection, b"WM_PROTOCOLS", 0),
                                 format=32)
        message.data[0] = xlib.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        message.data[1] = 0  # CurrentTime
        if not xlib.XSendEvent(connection, int(window), 0, 0, ctypes.byref(message)):
            raise AssertionError("XSendEvent failed")
        xlib.XFlush(connection)
    finally:
        xlib.XCloseDisplay(connection)


class ClosedWhileABoxIsUp(unittest.TestCase):
    """The main window destroyed, or closed by the window manager, while an error box of the
    error routine is up: the box goes with it, no window is left and the program ends as one
    that reported an error, showing nothing else."""

    def test_the_program_ends_with_status_1(self):
        cases = [("destroyed", False), ("destroyed", True), ("closed", True), ("closed", False)]
        for how, window_manager in cases:
            with self.subTest(how=how, window_manager=window_manager), \
                    SettingsDisplay(window_manager=window_manager) as display:
                process = display.start(ERRORBOX,
                                        {"PRAVELON_ERRORBOX_SCENARIO": "prima_attivazione"})
                box = display.find_window("^VARELO$", process)
                window = display.find_window(MAIN_TITLE_PATTERN, process)
                wait_until(lambda: window_test.box_painted(display, box), START_TIMEOUT,
                           "the box to be painted")
                if how == "destroyed":
                    display.xdotool("windowclose", window)
                else:
                    send_close_request(display, window)
                self.assertEqual(ended(process), 1)
                self.assertEqual(process.stderr.read(), b"")
                self.assertEqual(process.stdout.read(), b"")


def main():
    global PROGRAM, ERRORBOX
    PROGRAM, ERRORBOX, argv = screen.program_arguments()
    unittest.main(argv=argv, verbosity=2)


if __name__ == "__main__":
    main()
