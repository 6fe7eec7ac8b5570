#!/usr/bin/env python3
"""Window tests of the real Linux program as a native Wayland client, with no X server.

Each test starts its own headless sway (or weston for libdecor's frame) as an unprivileged
user, runs `pravelon` (or `pravelon_errorbox`) on it with no DISPLAY, looks at its views
through sway's tree and grim's screenshots, drives it with wtype and a virtual pointer and
keyboard (virtual_input), and checks how the process ends.

    wayland_test.py --program PATH --errorbox PATH --input PATH [--system-python PATH]
        [unittest arguments]

The screen reader's cases run under dbus-run-session, with the system's Python for pyatspi.
"""

import argparse
import functools
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "support"))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, os.pardir, "window"))
import screen  # noqa: E402
import window_cases  # noqa: E402
import window_look  # noqa: E402
import compositors  # noqa: E402
from accessibility import ReaderAlongside, read_to_the_end  # noqa: E402
from compositors import START_TIMEOUT, END_TIMEOUT  # noqa: E402
from main_window import MAIN_TITLE, WINDOW  # noqa: E402
from screen import text_lines, wait_until  # noqa: E402
from window_look import button_centre, focus_mark  # noqa: E402

PROGRAM = None
ERRORBOX = None
INPUT = None
OUTPUT_SCALE = None
SYSTEM_PYTHON = None
READER = os.path.join(HERE, os.pardir, "window", "atspi_reader.py")
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
PROXY = os.path.join(HERE, "client_frames_proxy.py")
FAKE_PORTAL = os.path.join(HERE, "fake_portal.py")
BLACK, WHITE = (0, 0, 0), (255, 255, 255)

APP_ID = "it.kov.Pravelon"

ended = functools.partial(screen.ended, timeout=END_TIMEOUT)
still_running = functools.partial(screen.still_running, seconds=0.7)


# The evdev codes of the keys the window cases hold down.
KEY_CODES = {"space": 57, "Return": 28, "KP_Enter": 96}


class Session:
    """What the window cases (window_cases.Session) do on a Wayland compositor; a view is the
    window's handle."""

    start_timeout = START_TIMEOUT

    @property
    def dpi(self):
        return round(96 * self.scale)

    def start(self, program, extra_env=None):
        program = {"main": PROGRAM, "errorbox": ERRORBOX}.get(program, program)
        return super().start(program, extra_env)

    def window(self, title, process):
        return self.find_view(title, process)

    ended = staticmethod(lambda process: ended(process))
    still_running = staticmethod(lambda process: still_running(process))

    @staticmethod
    def errors(process):
        return process.stderr.read().decode(errors="replace")

    def start_accessibility_bus(self):
        """at-spi2-core's bus launcher on the test's session bus (dbus-run-session), once it
        owns org.a11y.Bus."""
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            raise AssertionError("no session bus: the test runs under dbus-run-session")
        for tool in (LAUNCHER, SYSTEM_PYTHON):
            if not tool or not os.path.exists(tool):
                raise AssertionError("%s is missing (scripts/linux-packages.txt)" % tool)
        launcher = self.launch("at-spi-bus-launcher", [LAUNCHER, "--launch-immediately"],
                               self.env)

        def bus_there():
            if launcher.poll() is not None:
                raise AssertionError("at-spi-bus-launcher ended with status %d: %s" % (
                    launcher.returncode, self.output(launcher.log)))
            answer = self.run(["dbus-send", "--session", "--print-reply",
                               "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"])
            return b"boolean true" in answer
        wait_until(bus_there, START_TIMEOUT, "the accessibility bus on the session bus")

    def read(self, application, *steps):
        """Runs the reader until it is done; what it printed, as dictionaries."""
        return read_to_the_end([SYSTEM_PYTHON, READER, application] + list(steps), self.env, 240)

    def reader(self, application, *steps):
        return ReaderAlongside([SYSTEM_PYTHON, READER, application] + list(steps), self.env,
                               240)


class Sway(Session, compositors.Sway):
    """sway at that scale, its seat with the virtual pointer and keyboard."""

    def __init__(self, scale=1, **options):
        super().__init__(scale=scale, input_tool=INPUT, **options)

    def pointer(self, view, point, *actions):
        words = {"down": ("press",), "up": ("release",), "click": ("press", "release")}
        self.input_do(("move",) + on_layout(self, view, point),
                      *[word for action in actions for word in words[action]])

    def key(self, *names):
        self.keys(*[part for name in names for part in ("-k", name)])

    def key_down(self, name):
        self.input_do(("key", KEY_CODES[name], "down"))

    def key_up(self, name):
        self.input_do(("key", KEY_CODES[name], "up"))

    def wait_focus(self, view):
        wait_until(lambda: self.focused(view), START_TIMEOUT, "%s to take the focus"
                   % view["name"])


class Nested(Session):
    """mutter or kwin nested in an Xvfb: the pointer and the keys are xdotool's there."""

    def pointer(self, view, point, *actions):
        words = {"down": "mousedown", "up": "mouseup", "click": "click"}
        command = ["mousemove"] + [str(c) for c in self.point(view, point)]
        for action in actions:
            command += [words[action], "1"]
        self.xdotool(*command)

    def key(self, *names):
        self.xdotool("key", *names)


class Mutter(Nested, compositors.Mutter):
    pass


class Kwin(Nested, compositors.Kwin):
    pass


class Weston(Session, compositors.Weston):
    """weston with no seat: it activates nothing and takes no input."""


class WaylandDriver:
    """The window cases on Wayland: sway, and where a case is about the desktop, weston and
    GNOME's mutter."""

    session = Sway
    CLICK_VARIANTS = [("sway at scale 1", {}), ("sway at scale 2", {"scale": 2})]
    CLICK_KEYS = ("Return", "KP_Enter", "space")
    FRAME_CLOSES = [
        ("the compositor's close (xdg_toplevel.close)", {},
         lambda sway, view: sway.swaymsg("[app_id=%s] kill" % APP_ID)),
        ("Alt+F4", {}, lambda sway, view: sway.keys("-M", "alt", "-k", "F4", "-m", "alt")),
    ]
    BOX_FRAME_CLOSES = [("the compositor's close", {},
                         lambda sway, view: sway.swaymsg("[title=VARELO] kill"))]
    BOX_VARIANTS = [("sway", {})]
    UNACTIVATED = [("weston headless, with no seat", Weston), ("GNOME's mutter", Mutter)]

    @staticmethod
    def start_in_high_contrast(sway):
        process = sway.start("main", {"PRAVELON_HIGH_CONTRAST": "1"})
        return process, sway.window(MAIN_TITLE, process)


class WindowBehaviour(window_cases.WindowCases, unittest.TestCase):
    """The window cases (tests/support/window_cases.py) on Wayland."""

    driver = WaylandDriver


class ScreenReaderBehaviour(window_cases.ScreenReaderCases, unittest.TestCase):
    """The screen reader's window cases on Wayland, on the test's session bus."""

    driver = WaylandDriver


def start_main(sway, program=None, env=None):
    """The program started and its window's view once the notes show in it."""
    process = sway.start(program or PROGRAM, env)
    view = sway.find_view(MAIN_TITLE, process)
    dpi = 96 * sway.scale
    wait_until(lambda: window_look.notes_shown(sway.capture(view), dpi), START_TIMEOUT,
               "the notes")
    return process, view


def on_layout(sway, view, point):
    """A point of the view's buffer (in its pixels) on the output layout, in logical units."""
    x, y, _, _ = sway.content(sway.view(view))
    return (x + point[0] // sway.scale, y + point[1] // sway.scale)


class NativeView(unittest.TestCase):
    """The window as a Wayland view of its own at scales 1 and 2: xdg-shell (not Xwayland),
    its title and app id, a fixed size, the design at 96 DPI times the scale in buffer
    pixels."""

    def test_the_design_at_each_scale(self):
        for scale in (1, 2):
            dpi = 96 * scale
            with self.subTest(scale=scale), Sway(scale=scale) as sway:
                process, view = start_main(sway)
                self.assertEqual(view["shell"], "xdg_shell")
                self.assertEqual(view["app_id"], APP_ID)
                self.assertEqual(view["type"], "floating_con", "a fixed size floats in sway")
                width, height = window_look.client_size(96)
                self.assertEqual(view["window_rect"]["width"], width)
                self.assertEqual(view["window_rect"]["height"], height)
                picture = sway.capture(view)
                saved = sway.save(view, "pravelon-wayland-%d" % dpi)
                window_look.check_look(self, picture, dpi,
                                       "at scale %d (picture: %s)" % (scale, saved))
                self.assertEqual(len(window_look.notes_lines(picture, dpi)), 8, saved)
                self.assertGreater(focus_mark(picture, dpi), 0, "the active window's focus mark")
                sway.keys("-k", "Return")
                self.assertEqual(ended(process), 0)
                self.assertEqual(process.stderr.read(), b"")


class MovedToAnotherScale(unittest.TestCase):
    """Moved to an output of another scale, the window is laid out again at 96 DPI times that
    scale, as crisp there as where it started; and back."""

    def test_from_scale_1_to_2_and_back(self):
        with Sway() as sway:
            process, view = start_main(sway)
            second = sway.add_output(2)
            for output, scale in ((second, 2), ("HEADLESS-1", 1)):
                dpi = 96 * scale
                sway.swaymsg("[app_id=%s] move container to output %s, focus" % (APP_ID, output))

                def laid_out():
                    # Until then the compositor shows the old picture scaled, a blur of the
                    # same size.
                    picture = sway.capture(view)
                    try:
                        window_look.check_look(self, picture, dpi, "")
                    except AssertionError:
                        return None
                    return picture if len(window_look.notes_lines(picture, dpi)) == 8 else None
                try:
                    wait_until(laid_out, START_TIMEOUT, "the window at scale %d" % scale)
                finally:
                    saved = sway.save(view, "pravelon-wayland-moved-%d" % dpi)
                window_look.check_look(self, sway.capture(view), dpi,
                                       "moved to scale %d (picture: %s)" % (scale, saved))
                self.assertEqual(sway.view(view)["window_rect"]["width"],
                                 window_look.client_size(96)[0])
            sway.keys("-k", "Return")
            self.assertEqual(ended(process), 0)


class OutputScaleOutOfRange(unittest.TestCase):
    """An output whose scale would draw the window above the highest DPI (a scale of 10: 960
    DPI) gets the window at that DPI's scale: the same logical size, no more memory than the
    buffers drawn at a scale of 5 take, and the program ends as it should."""

    def start(self, scale):
        # The sanitizers' build keeps what is freed aside (AddressSanitizer's quarantine), by
        # as much as the program happens to free before the peak is read: not here.
        asan = os.environ.get("ASAN_OPTIONS", "")
        with Sway(scale=scale) as sway:
            process = sway.start(PROGRAM, {"ASAN_OPTIONS": (asan + ":" if asan else "") +
                                           "quarantine_size_mb=0"})
            view = sway.find_view(MAIN_TITLE, process)
            width, height = window_look.client_size(96)
            wait_until(lambda: (sway.view(view)["window_rect"]["width"],
                                sway.view(view)["window_rect"]["height"]) == (width, height),
                       START_TIMEOUT, "the window at its logical size at scale %d" % scale)
            peak = memory_peak(process)
            sway.keys("-k", "Return")
            self.assertEqual(ended(process), 0)
            self.assertEqual(process.stderr.read(), b"")
            return peak

    def test_a_scale_of_10_draws_as_a_scale_of_5(self):
        plain = self.start(1)
        beyond = self.start(10)
        # The window keeps up to three buffers (as many as the compositor holds when it draws
        # anew), each of them, at a scale of 5, the window's size five times over. One drawn at a
        # scale of 10 would weigh four of those, more than the three together.
        width, height = window_look.client_size(96)
        buffer = width * 5 * height * 5 * 4 // 1024
        print("peak memory: %d kB at scale 1, %d kB at scale 10; a buffer at scale 5: %d kB"
              % (plain, beyond, buffer))
        self.assertLess(beyond - plain, 3 * buffer + 16 * 1024)


def memory_peak(process):
    """The process's peak resident memory so far, in kB."""
    with open("/proc/%d/status" % process.pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM for process %d" % process.pid)


def differences(first, second):
    """The pixels where two pictures of one size differ, and the largest difference of a
    channel there."""
    assert (first.width, first.height) == (second.width, second.height)
    differing = []
    largest = 0
    for i in range(0, len(first.data), 3):
        a, b = first.data[i:i + 3], second.data[i:i + 3]
        if a != b:
            pixel = i // 3
            differing.append((pixel % first.width, pixel // first.width))
            largest = max(largest, max(abs(p - q) for p, q in zip(a, b)))
    return differing, largest


def settled(picture, dpi):
    """The picture once the window shows all it will: the notes and the button's focus mark."""
    whole = len(window_look.notes_lines(picture, dpi)) == 8
    return picture if whole and focus_mark(picture, dpi) > 0 else None


def x_window_picture(dpi):
    """The X window's client area at dpi (Xvfb, no window manager), once it shows the notes."""
    with screen.VirtualDisplay(dpi=dpi) as display:
        screen.require_tools(screen.DISPLAY_TOOLS, "scripts/linux-packages.txt")
        process = display.start(PROGRAM)
        window = display.find_window("^" + MAIN_TITLE.replace("(", r"\(")
                                     .replace(")", r"\)") + "$", process)
        picture = wait_until(lambda: settled(display.capture(window), dpi), START_TIMEOUT,
                             "the notes and the focus mark on X")
        saved = display.save(window, "pravelon-x-%d" % dpi)
        display.xdotool("key", "Return")
        if ended(process) != 0:
            raise AssertionError("the X window did not end with status 0")
    return picture, saved


class SameAsTheXWindow(unittest.TestCase):
    """The Wayland window at scale 1 and 2 against the X window at 96 and 192 DPI (Xvfb, no
    window manager, so that both are active): the same pixels."""

    def test_the_same_pixels(self):
        for scale in (1, 2):
            dpi = 96 * scale
            with self.subTest(scale=scale):
                x_picture, x_saved = x_window_picture(dpi)
                with Sway(scale=scale) as sway:
                    process, view = start_main(sway)
                    picture = wait_until(
                        lambda: (lambda p: p if len(window_look.notes_lines(p, dpi)) == 8
                                 else None)(sway.capture(view)),
                        START_TIMEOUT, "the notes on Wayland")
                    saved = sway.save(view, "pravelon-wayland-%d" % dpi)
                    differing, largest = differences(x_picture, picture)
                    share = len(differing) / (picture.width * picture.height)
                    print("scale %d: %d pixels differ (%.4f%%), largest channel difference %d;"
                          " X %s, Wayland %s" % (scale, len(differing), 100 * share, largest,
                                                 x_saved, saved), file=sys.stderr)
                    self.assertEqual(differing, [], "X %s, Wayland %s" % (x_saved, saved))
                    sway.keys("-k", "Return")
                    self.assertEqual(ended(process), 0)


class BoxOverItsWindowOnSway(unittest.TestCase):
    """The "VARELO" box that comes at the first activation is a dialog of the main window
    (its xdg-shell parent): sway floats it over the window, centred on it, with the focus."""

    def test_the_box_over_the_window(self):
        with Sway() as sway:
            process = sway.start(ERRORBOX, {"PRAVELON_ERRORBOX_SCENARIO": "prima_attivazione"})
            box = sway.find_view("VARELO", process)
            window = sway.find_view(MAIN_TITLE, process)
            wait_until(lambda: sway.focused(box), START_TIMEOUT, "the box to take the focus")
            bx, by, bw, bh = sway.content(sway.view(box))
            wx, wy, ww, wh = sway.content(sway.view(window))
            self.assertLessEqual(abs((bx + bw / 2) - (wx + ww / 2)), 1, (box, window))
            self.assertLessEqual(abs((by + bh / 2) - (wy + wh / 2)), 1, (box, window))
            sway.keys("-k", "Return")
            wait_until(lambda: sway.focused(window), START_TIMEOUT, "the window active again")
            sway.keys("-k", "Return")
            self.assertEqual(ended(process), 0)


class BoxOverItsWindowOnKwin(unittest.TestCase):
    """Under kwin the "VARELO" box that comes at the first activation shows over the main
    window, centred on it, and is modal: neither a click on the window's button nor Return on
    the window does anything while it is up (the program goes on, the box stays); its own
    Return closes it and, error 52 being fatal, ends the program with status 1. kwin tells
    no other client where a window is, and draws no frame here: the box is found on the output
    by its own picture, taken first from a box shown alone. kwin puts new windows in the
    output's top left corner here, so that only a box placed on its window is over it."""

    def test_the_box_over_the_window(self):
        with Kwin(placement="ZeroCornered") as kwin:
            alone = kwin.start(ERRORBOX)

            def box_alone():
                kwin.alive()
                picture = kwin.output_picture()
                rect = compositors.drawn_area(picture)
                return compositors.crop(picture, rect) if rect and picture.dark_rows(rect) \
                    else None
            box = wait_until(box_alone, START_TIMEOUT, "the box shown alone")
            kwin.xdotool("key", "Return")
            self.assertEqual(ended(alone), 1)

            # The box alone tells of error 52: the box over the window tells the same (and,
            # closed, ends the program as that error does).
            process = kwin.start(ERRORBOX, {"PRAVELON_ERRORBOX_SCENARIO": "prima_attivazione",
                                            "PRAVELON_ERRORBOX_ERROR": "52"})
            window = kwin.find_view(MAIN_TITLE, process)
            try:
                shown = wait_until(lambda: compositors.find_picture(kwin.output_picture(), box),
                                   START_TIMEOUT, "the box over the window")
            except AssertionError:
                raise AssertionError("no box over the window: the box alone %s, the output %s"
                                     % (compositors.save_picture(box, "failed-kwin-box-alone",
                                                                 END_TIMEOUT),
                                        kwin.save_output("failed-kwin-box")))
            saved = kwin.save_output("pravelon-kwin-box")
            bx, by, bw, bh = shown
            wx, wy, ww, wh = window["rect"]
            self.assertLessEqual(abs((bx + bw / 2) - (wx + ww / 2)), 2, (shown, window, saved))
            self.assertLessEqual(abs((by + bh / 2) - (wy + wh / 2)), 2, (shown, window, saved))

            # The window's button, clicked: kwin, which knows no modal box here, makes the
            # window active (the box's focus mark goes), so Return then reaches the window too.
            kwin.pointer(window, button_centre(), "click")
            if not still_running(process):
                self.fail("the window's button ended the program behind its box: %s"
                          % process.stderr.read().decode(errors="replace"))
            kwin.key("Return")
            if not still_running(process):
                self.fail("Return after the click ended the program while its box was up: %s"
                          % process.stderr.read().decode(errors="replace"))
            text = compositors.crop(box, (0, 0, bw, bh // 2))
            self.assertEqual(compositors.find_picture(kwin.output_picture(), text),
                             (bx, by, bw, bh // 2), "the box moved or went at a click on its "
                             "window: %s" % kwin.save_output("failed-kwin-box-click"))
            # Clicked, the box is active again (its focus mark back); its Return closes it.
            kwin.xdotool("mousemove", str(bx + 4), str(by + 4), "click", "1")
            wait_until(lambda: compositors.find_picture(kwin.output_picture(), box),
                       START_TIMEOUT, "the box active again")
            kwin.key("Return")
            self.assertEqual(ended(process), 1, "the box's Return")


def whole_at_scale(pixels, scale):
    """What the window's buffer is at a fractional scale: the fewest whole surface units whose
    size at the scale is whole device pixels and holds `pixels`, as those device pixels."""
    scale120 = round(scale * 120)
    units = -(-pixels * 120 // scale120)
    while units * scale120 % 120:
        units += 1
    return units * scale120 // 120


def assert_same_as_x_on_kwin(test, kwin, scale, x_window):
    """The window on kwin at `scale`, once its buffer is that scale's and it shows the notes
    and the focus mark, against the X window at the matching DPI (x_window: its picture and
    where it is saved): the same pixels, and the few past the client area the window's
    colour."""
    x_picture, x_saved = x_window
    dpi = round(96 * scale)
    width, height = x_picture.width, x_picture.height
    buffer = (whole_at_scale(width, scale), whole_at_scale(height, scale))

    def shown():
        picture = kwin.output_picture()
        rect = compositors.find_surface(picture, buffer[0])
        if rect is None or rect[3] < buffer[1]:
            return None
        whole = compositors.crop(picture, rect[:2] + buffer)
        client = compositors.crop(whole, (0, 0, width, height))
        if not settled(client, dpi):
            return None
        last[:] = [whole, client]
        # After a live change kwin may still show a frame or two drawn for the scale before.
        return (whole, client) if not differences(x_picture, client)[0] else None
    last = []
    try:
        whole, client = wait_until(shown, START_TIMEOUT, "the window at scale %g" % scale)
    except AssertionError:
        if not last:
            raise AssertionError("no window of %dx%d at scale %g: the output %s"
                                 % (buffer + (scale, kwin.save_output("failed-kwin-%d" % dpi))))
        whole, client = last
    saved = compositors.save_picture(whole, "pravelon-kwin-%d" % dpi, END_TIMEOUT)
    differing, largest = differences(x_picture, client)
    print("kwin at %g: buffer %dx%d for the client area %dx%d; %d pixels differ from X at %d "
          "DPI (largest channel difference %d)"
          % (scale, buffer[0], buffer[1], width, height, len(differing), dpi, largest),
          file=sys.stderr)
    test.assertEqual(differing[:10], [], "X %s, kwin %s" % (x_saved, saved))
    beyond = [(x, y) for x, y, colour in whole.region((0, 0) + buffer)
              if (x >= width or y >= height) and colour != WINDOW]
    test.assertEqual(beyond[:10], [], saved)


class KwinSameAsTheXWindow(unittest.TestCase):
    """At each scale kwin offers, through the fractional-scale protocol, the window is the X
    window at the matching DPI pixel for pixel: its buffer whole device pixels (a whole number
    of surface units at the scale), shown one to one with nothing dropped or cut; the few
    pixels past the client area in the window's colour."""

    SCALES = (1.25, 1.5, 1.75, 2)

    def test_the_same_pixels_at_each_scale(self):
        for scale in self.SCALES:
            with self.subTest(scale=scale):
                x_window = x_window_picture(round(96 * scale))
                with Kwin(scale=scale) as kwin:
                    process = kwin.start(PROGRAM)
                    assert_same_as_x_on_kwin(self, kwin, scale, x_window)
                    kwin.xdotool("key", "Return")
                    self.assertEqual(ended(process), 0)


class KwinScaleChangedLive(unittest.TestCase):
    """The output's scale changed while the window shows, as the display settings do (kwin's
    output management): after each change, down and up, whole and fractional, the window is
    again the X window at the new scale's DPI, pixel for pixel. It starts at 2 so that the
    output (its pixels stay those of the start) holds the window at every later scale.

    kwin keeps the window's place in logical units through a change, and draws a window whose
    place falls between device pixels resampled: the output's size puts the centred window at
    a multiple of 4 units (272, 240), whole device pixels at every scale here."""

    SCALES = (2, 1, 1.5, 1.25, 1.75, 2)
    LOGICAL = (1282, 1025)

    def test_the_same_pixels_after_each_change(self):
        x_windows = {scale: x_window_picture(round(96 * scale)) for scale in set(self.SCALES)}
        with Kwin(scale=self.SCALES[0], logical=self.LOGICAL) as kwin:
            process = kwin.start(PROGRAM)
            for before, scale in zip((None,) + self.SCALES, self.SCALES):
                with self.subTest(scale=scale, before=before):
                    if before is not None:
                        kwin.set_scale(OUTPUT_SCALE, scale)
                    assert_same_as_x_on_kwin(self, kwin, scale, x_windows[scale])
            kwin.xdotool("key", "Return")
            self.assertEqual(ended(process), 0)


def box_painted(sway, view, dpi):
    """The box's picture once its text shows."""
    picture = sway.capture(view)
    return picture if picture.dark_rows((0, 0, picture.width, picture.height)) else None


class ErrorMessageBox(unittest.TestCase):
    """The error routine's box as a second toplevel: its title, its sign, its lines, its one
    button, and the ways to close it (each ends the program with status 1)."""

    def test_title_sign_and_lines(self):
        for scale in (1, 2):
            dpi = 96 * scale
            with self.subTest(scale=scale), Sway(scale=scale) as sway:
                process = sway.start(ERRORBOX)
                view = sway.find_view("VARELO", process)
                self.assertEqual(view["shell"], "xdg_shell")
                self.assertEqual(view["app_id"], APP_ID)
                self.assertEqual(view["type"], "floating_con")
                picture = wait_until(lambda: box_painted(sway, view, dpi), START_TIMEOUT,
                                     "the box to be painted")
                saved = sway.save(view, "pravelon-wayland-varelo-%d" % dpi)
                sign = window_look.scaled(32, dpi)
                margin = window_look.scaled(8, dpi)
                beside = (margin + sign + margin, 0, picture.width, picture.height
                          - window_look.scaled(12 * 2 + 23, dpi))
                lines = text_lines(picture.dark_rows(beside), gap=window_look.scaled(2, dpi))
                self.assertEqual(len(lines), 2, "%s (picture: %s)" % (lines, saved))
                warm = [(x, y) for x, y, (r, g, b) in picture.region((0, 0, 3 * sign,
                                                                     picture.height))
                        if r > 180 and b < 100]
                self.assertGreater(len(warm), 20 * scale * scale, saved)
                self.assertTrue(still_running(process), "the box did not wait")
                sway.keys("-k", "Return")
                self.assertEqual(ended(process), 1)

class BusyPointer(unittest.TestCase):
    """The program's busy pointer is the cursor theme's watch over the main window while the
    start-up works (here while its box is up, at step 51), the default one once it is done."""

    def test_the_watch_then_the_default_pointer(self):
        with Sway() as sway, tempfile.TemporaryFile() as requests:
            # The program's requests as libwayland tells them: when it has set the pointer.
            process = subprocess.Popen(
                [ERRORBOX], env=dict(sway.env, PRAVELON_ERRORBOX_SCENARIO="prima_attivazione",
                                     WAYLAND_DEBUG="client"),
                stdout=subprocess.PIPE, stderr=requests)
            sway.processes.append(process)

            def pointers_set():
                requests.seek(0)
                return requests.read().count(b".set_cursor(")
            box = sway.find_view("VARELO", process)
            window = sway.find_view(MAIN_TITLE, process)
            # A plain corner of the main window, away from the box and the banner.
            x, y = on_layout(sway, window, (10, 10))
            sway.input_do(("move", x, y))
            wait_until(lambda: pointers_set() == 1, START_TIMEOUT, "the pointer over the window")
            area = (x - 4, y - 4, 40, 40)
            busy = sway.capture_area(*area).data
            # sway's focus follows the pointer: the box is given it back to be answered.
            sway.swaymsg("[con_id=%d] focus" % box["id"])
            wait_until(lambda: sway.focused(box), START_TIMEOUT, "the box's focus")
            sway.keys("-k", "Return")
            wait_until(lambda: pointers_set() == 2, START_TIMEOUT, "the default pointer")
            default = sway.capture_area(*area).data
            self.assertNotEqual(busy, default)
            # Neither is the window's plain surface alone: a pointer is drawn in both.
            plain = bytes(WINDOW) * (len(default) // 3)
            self.assertNotEqual(busy, plain)
            self.assertNotEqual(default, plain)
            sway.swaymsg("[con_id=%d] focus" % window["id"])
            wait_until(lambda: sway.focused(window), START_TIMEOUT, "the window's focus")
            sway.keys("-k", "Return")
            self.assertEqual(ended(process), 0)


class EndsOfTheConnection(unittest.TestCase):
    """Without a compositor where one is forced, one line and status 1; a compositor that
    goes while the window is up ends the program with status 1, as a lost X display does."""

    def test_no_compositor(self):
        with Sway() as sway:
            env = dict(sway.env, PRAVELON_BACKEND="wayland", WAYLAND_DISPLAY="wayland-none")
            result = screen.subprocess.run([PROGRAM], env=env, stdout=screen.subprocess.PIPE,
                                           stderr=screen.subprocess.PIPE, timeout=END_TIMEOUT)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stderr.decode(), "pravelon: impossibile connettersi al "
                             "compositore Wayland \"wayland-none\"\n")
            self.assertEqual(result.stdout, b"")

    def test_the_compositor_goes(self):
        with Sway() as sway:
            process, _ = start_main(sway)
            sway.stop_compositor()
            self.assertEqual(ended(process), 1)
            self.assertEqual(process.stderr.read().decode(),
                             "pravelon: connessione al compositore Wayland perduta\n")


def surface_colour_box(picture):
    """The smallest (x, y, width, height) that holds every pixel of the window's surface
    colour, or None."""
    xs, ys = [], []
    row_bytes = picture.width * 3
    colour = bytes(WINDOW)
    for y in range(picture.height):
        row = picture.data[y * row_bytes:(y + 1) * row_bytes]
        first = next((x for x in range(0, row_bytes, 3) if row[x:x + 3] == colour), None)
        if first is None:
            continue
        last = max(x for x in range(first, row_bytes, 3) if row[x:x + 3] == colour)
        xs += [first // 3, last // 3]
        ys.append(y)
    if not ys:
        return None
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


class ClientSideFrame(unittest.TestCase):
    """weston draws no frames: libdecor draws the window's title bar over it, and the program
    starts there and ends with status 1 when the compositor goes, as on sway."""

    def test_start_with_libdecor_and_end(self):
        with Weston() as weston:
            process = weston.start(PROGRAM)
            size = window_look.client_size(96)

            def shown():
                if process.poll() is not None:
                    raise AssertionError("the program ended early with status %d: %s"
                                         % (process.returncode, process.stderr.read().decode()))
                picture, path = weston.screenshot()
                box = surface_colour_box(picture)
                return (picture, path, box) if box and box[2:] == size else None
            picture, path, (x, y, width, _) = wait_until(shown, START_TIMEOUT,
                                                         "the window on weston")
            # libdecor's title bar: a band above the surface, as wide, of no colour of the
            # window's.
            bar = (x, y - 20, width, 16)
            self.assertEqual(picture.count_of(bar, WINDOW), 0, path)
            self.assertTrue(still_running(process))
            weston.stop_compositor()
            self.assertEqual(ended(process), 1)
            self.assertNotIn(b"Assertion", process.stderr.read())


class ClientFramesAnswered(unittest.TestCase):
    """A compositor that offers xdg-decoration and answers that the client draws the frame
    (sway behind a proxy that turns its answer): the program draws libdecor's frame, as where
    no frame is offered, and acts as before in it."""

    def test_libdecor_frame_where_the_answer_is_client_side(self):
        with Sway() as sway:
            listen = os.path.join(sway.runtime, "wayland-client-frames")
            proxy = subprocess.Popen([sys.executable, PROXY, os.path.join(sway.runtime,
                                                                          sway.wayland_display),
                                      listen], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
            sway.processes.append(proxy)
            if proxy.stdout.readline().strip() != b"ready":
                self.fail("the proxy failed: " + proxy.stderr.read().decode(errors="replace"))
            process = sway.start(PROGRAM, dict(compositors.libdecor_leaks(),
                                               WAYLAND_DISPLAY=os.path.basename(listen)))
            size = window_look.client_size(96)

            def framed():
                if process.poll() is not None:
                    raise AssertionError("the program ended early with status %d: %s"
                                         % (process.returncode, process.stderr.read().decode()))
                views = [v for v in sway.views() if v["name"] == MAIN_TITLE]
                if not views:
                    return None
                picture = sway.capture(views[0])
                box = surface_colour_box(picture)
                return (views[0], picture, box) if box and box[2:] == size else None
            view, picture, (x, y, width, _) = wait_until(framed, START_TIMEOUT,
                                                         "the window in a frame of its own")
            saved = sway.save(view, "pravelon-wayland-client-frame")
            # The frame's title bar above the surface, in what the compositor shows as the
            # window: a band as wide, of no colour of the window's.
            self.assertGreaterEqual(y, 20, "no title bar above the surface (%s)" % saved)
            self.assertEqual(picture.count_of((x, y - 20, width, 16), WINDOW), 0, saved)
            wait_until(lambda: sway.focused(view), START_TIMEOUT, "the window to be active")
            sway.keys("-k", "Return")
            status = ended(process)
            errors = process.stderr.read()
            self.assertEqual((status, errors), (0, b""), errors.decode(errors="replace"))


class Portal:
    """The stand-in desktop portal (fake_portal.py) on the test's session bus, with these
    settings; set() and spoof() send its signals."""

    def __init__(self, test, compositor, settings, stuck=False):
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            test.fail("no session bus: the test runs under dbus-run-session")
        self.process = subprocess.Popen(
            [SYSTEM_PYTHON, FAKE_PORTAL, json.dumps(settings)] + (["--stuck"] if stuck else []),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        compositor.processes.append(self.process)
        self.expect("ready")

    def expect(self, word):
        if self.process.stdout.readline().strip() != word.encode():
            self.process.kill()
            raise AssertionError("the stand-in portal failed: " +
                                 self.process.stderr.read().decode(errors="replace"))

    def send(self, *command):
        self.process.stdin.write((json.dumps(command) + "\n").encode())
        self.process.stdin.flush()
        self.expect("done")

    def set(self, space, key, signature, value):
        self.send("set", space, key, signature, value)

    def spoof(self, space, key, signature, value):
        self.send("spoof", space, key, signature, value)


def painted_in(sway, view, text, background, dpi=96):
    """The window's picture once its surface is of `background` with `text` in its notes."""
    picture = sway.capture(sway.view(view))
    notes = screen.inset(screen.pixel_rect(window_look.NOTES, dpi), 3)
    shown = picture.at(2, picture.height - 2) == background and \
        text in {colour for _, _, colour in picture.region(notes)}
    return picture if shown else None


GNOME_A11Y = "org.gnome.desktop.a11y.interface"
GNOME_INTERFACE = "org.gnome.desktop.interface"
APPEARANCE = "org.freedesktop.appearance"
KDE_GENERAL = "org.kde.kdeglobals.General"


class DesktopSettings(unittest.TestCase):
    """What XSETTINGS gives the X program, the desktop portal's Settings give the Wayland
    window: high contrast (GNOME's key, the portal's own, a theme's name on GNOME and KDE) and
    the DPI's factor (GNOME's text scaling), at start and live; only the portal's own signals
    are followed, and a value of the wrong type counts as none."""

    def test_high_contrast_at_start_and_live(self):
        from settings_test import FollowsTheDesktopsSettings
        check = FollowsTheDesktopsSettings.check_high_contrast
        with Sway() as sway:
            portal = Portal(self, sway, {GNOME_A11Y: {"high-contrast": ["b", True]}})
            process = sway.start(PROGRAM)
            view = sway.find_view(MAIN_TITLE, process)
            # (what changes, how: set or spoof, then the text and background painted)
            steps = [
                (None, None, BLACK, WHITE),
                ("set", (APPEARANCE, "color-scheme", "u", 1), WHITE, BLACK),
                ("spoof", (GNOME_A11Y, "high-contrast", "b", False), WHITE, BLACK),
                ("set", (APPEARANCE, "color-scheme", "u", 0), BLACK, WHITE),
                ("set", (GNOME_A11Y, "high-contrast", "b", False), BLACK, WINDOW),
                ("set", (GNOME_INTERFACE, "gtk-theme", "s", "HighContrastInverse"), WHITE, BLACK),
                ("set", (GNOME_INTERFACE, "gtk-theme", "s", "Adwaita"), BLACK, WINDOW),
                # A name longer than any theme's is no name: high contrast then follows the
                # dark preference (taken as a theme's, the name would make it dark on light).
                ("set", (GNOME_INTERFACE, "gtk-theme", "s", "HighContrast" + "x" * 5000),
                 BLACK, WINDOW),
                ("set", (APPEARANCE, "color-scheme", "u", 1), BLACK, WINDOW),
                ("set", (GNOME_A11Y, "high-contrast", "b", True), WHITE, BLACK),
                ("set", (GNOME_A11Y, "high-contrast", "b", False), BLACK, WINDOW),
                ("set", (APPEARANCE, "color-scheme", "u", 0), BLACK, WINDOW),
                ("set", (KDE_GENERAL, "ColorScheme", "s", "BreezeHighContrast"), BLACK, WHITE),
                ("set", (KDE_GENERAL, "ColorScheme", "s", "BreezeLight"), BLACK, WINDOW),
                ("set", (APPEARANCE, "contrast", "u", 1), BLACK, WHITE),
                ("set", (APPEARANCE, "contrast", "s", "1"), BLACK, WINDOW),
            ]
            for number, (how, change, text, background) in enumerate(steps):
                if how == "set":
                    portal.set(*change)
                elif how == "spoof":
                    portal.spoof(*change)
                context = "step %d: %s %s" % (number, how, change)
                picture = wait_until(lambda: painted_in(sway, view, text, background),
                                     START_TIMEOUT, "the colours of " + context)
                self.assertEqual(sway.view(view)["window_rect"]["width"], 738, context)
                if background != WINDOW:
                    check(self, picture, text, background, context)
            saved = sway.save(view, "pravelon-wayland-portal-after-high-contrast")
            window_look.check_look(self, sway.capture(view), 96, "the design again (%s)" % saved)
            sway.keys("-k", "Return")
            self.assertEqual(ended(process), 0)

    def test_text_scaling_at_start_and_live(self):
        # An output that holds the window at 192 DPI.
        with compositors.Sway(size=(2400, 1600), input_tool=INPUT) as sway:
            portal = Portal(self, sway, {GNOME_INTERFACE: {"text-scaling-factor": ["d", 1.5]}})
            process = sway.start(PROGRAM)
            view = sway.find_view(MAIN_TITLE, process)
            # The factor, as set, and the DPI it draws at (out of range or of another type:
            # none, so 96).
            steps = [(None, 144), (("d", 1.0), 96), (("d", 2.0), 192), (("d", 100.0), 96),
                     (("d", 1.25), 120), (("s", "2"), 96)]
            for change, dpi in steps:
                if change is not None:
                    portal.set(GNOME_INTERFACE, "text-scaling-factor", *change)

                def laid_out():
                    picture = sway.capture(sway.view(view))
                    try:
                        window_look.check_look(self, picture, dpi, "")
                    except AssertionError:
                        return None
                    return picture
                try:
                    wait_until(laid_out, START_TIMEOUT, "the window at %d DPI" % dpi)
                except AssertionError:
                    saved = sway.save(view, "pravelon-wayland-text-scaling-%d" % dpi)
                    window_look.check_look(self, sway.capture(sway.view(view)), dpi,
                                           "%s (picture: %s)" % (change, saved))
            sway.keys("-k", "Return")
            self.assertEqual(ended(process), 0)

    def test_a_portal_that_never_answers(self):
        # The window does not wait for it beyond a moment: the design, and the button works.
        with Sway() as sway:
            Portal(self, sway, {GNOME_A11Y: {"high-contrast": ["b", True]}}, stuck=True)
            process, view = start_main(sway)
            window_look.check_look(self, sway.capture(view), 96, "with a stuck portal")
            sway.keys("-k", "Return")
            self.assertEqual(ended(process), 0)


class OnGnomeAndKde(unittest.TestCase):
    """The window on the compositors most desktops run, each nested in an Xvfb of its own:
    GNOME's mutter (libdecor frames the window) and KDE's kwin at a fractional scale (1.5,
    through the fractional-scale protocol: the buffer at 144 DPI) and at 1. The window shows
    with its notes, and the button by pointer and by keyboard and the compositor's close
    (Alt+F4) each end the program with status 0."""

    COMPOSITORS = [("mutter", lambda: Mutter()), ("kwin at 1.5", lambda: Kwin(scale=1.5)),
                   ("kwin at 1", lambda: Kwin(scale=1))]
    WAYS_TO_END = [
        ("click on the button", lambda nested, view, dpi: nested.xdotool(
            "mousemove", *map(str, nested.point(view, button_centre(dpi))), "click", "1")),
        ("Return", lambda nested, view, dpi: nested.xdotool("key", "Return")),
        ("the compositor's close (Alt+F4)",
         lambda nested, view, dpi: nested.xdotool("key", "alt+F4")),
    ]

    def test_shown_with_the_notes_and_ended(self):
        for name, compositor in self.COMPOSITORS:
            for way, end in self.WAYS_TO_END:
                with self.subTest(name, way=way), compositor() as nested:
                    dpi = round(96 * nested.scale)
                    process = nested.start(PROGRAM)
                    view = nested.find_view(MAIN_TITLE, process)
                    try:
                        wait_until(lambda: window_look.notes_shown(nested.capture(view), dpi),
                                   START_TIMEOUT, "the notes")
                    finally:
                        saved = nested.save(view, "pravelon-%s-%d" % (nested.name, dpi))
                    self.assertEqual(len(window_look.notes_lines(nested.capture(view), dpi)), 8,
                                     saved)
                    self.assertTrue(still_running(process))
                    end(nested, view, dpi)
                    status = ended(process)
                    errors = process.stderr.read().decode(errors="replace")
                    self.assertEqual(status, 0, "%s; standard error: %s" % (way, errors))
                    self.assertEqual(errors, "")


class FrameWithTheFontsKept(unittest.TestCase):
    """Under mutter libdecor draws the window's frame, its title through pango and fontconfig:
    a start from the fonts the last one kept shows the same frame and window as a cold start."""

    def test_the_same_pixels_cold_and_with_the_fonts_kept(self):
        with Mutter() as mutter, tempfile.TemporaryDirectory(prefix="pravelon-cache-") as cache:
            os.chmod(cache, 0o777)  # the program's, whichever user it runs as
            kept = os.path.join(cache, "pravelon", "fonts-wayland")
            pictures = []
            for start in ("cold", "with the fonts kept"):
                self.assertEqual(os.path.exists(kept), start != "cold", kept)
                process = mutter.start(PROGRAM, {"XDG_CACHE_HOME": cache})
                view = mutter.find_view(MAIN_TITLE, process)
                wait_until(lambda: window_look.notes_shown(mutter.capture(view), 96),
                           START_TIMEOUT, "the notes, %s" % start)
                pictures.append((mutter.output_picture(),
                                 mutter.save_output("pravelon-mutter-%s" % start.split()[-1])))
                mutter.xdotool("key", "Return")
                self.assertEqual(ended(process), 0, start)
            (cold, cold_saved), (warm, warm_saved) = pictures
            self.assertEqual(differences(cold, warm)[0], [], "cold %s, kept %s"
                             % (cold_saved, warm_saved))


class ScreenReader(unittest.TestCase):
    """What a screen reader finds of the Wayland window, through the same AT-SPI bridge as on
    X: on a session bus of the test's own (dbus-run-session), with at-spi2-core's bus launcher
    and pyatspi as the reader. Wayland tells no client where its window is: the extents are
    the window's own coordinates."""

    def test_the_tree_and_click(self):
        sys.path.insert(0, os.path.join(HERE, os.pardir, "window"))
        import accessibility_test  # noqa: E402 (the X tests' check of the tree)
        with Sway() as sway:
            sway.start_accessibility_bus()
            process, _ = start_main(sway)
            said = sway.read("pravelon", "tree", "click")
            self.assertEqual(ended(process), 0, "the status after \"click\"")
        accessibility_test.WithAScreenReader.check_tree(self, next(s["tree"] for s in said
                                                                   if "tree" in s))

    def test_a_reader_started_later_finds_the_window(self):
        # No accessibility bus runs when the program starts: its question to the session bus
        # starts one, where a screen reader started afterwards finds the window.
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            self.fail("no session bus: the test runs under dbus-run-session")
        from accessibility_test import registry_running
        with Sway() as sway:
            self.assertFalse(registry_running(sway.env), "an accessibility bus before the program")
            process, _ = start_main(sway)
            wait_until(lambda: registry_running(sway.env), START_TIMEOUT,
                       "the accessibility bus the program asked for")
            said = sway.read("pravelon", "tree", "click")
            self.assertEqual(ended(process), 0, "the status after \"click\"")
        self.assertTrue(any("tree" in s for s in said), said)


class OrcaAnnouncesTheWindow(unittest.TestCase):
    """Orca running before the program (as it does from the login on): the window is told
    once the program has joined the accessibility bus, its activation and the focused button,
    under sway; the button's Return then ends the program."""

    def test_with_orca_already_running(self):
        from orca_session import WaylandOrcaSession
        with Sway(xwayland=True) as sway, WaylandOrcaSession(sway, START_TIMEOUT) as orca:
            start = orca.mark()
            process = orca.start([PROGRAM])
            said = orca.wait_for_speech(lambda said: any("push button" in u for u in said),
                                        start, "the focused button once the window appears")
            said = orca.settle(start)
            sys.stdout.write("Orca said: %r\n" % said)
            self.assertTrue(any(MAIN_TITLE in u for u in said), said)
            self.assertIn("Esci push button.", said)
            view = sway.find_view(MAIN_TITLE, process)
            wait_until(lambda: sway.focused(view), START_TIMEOUT, "the window's focus")
            sway.keys("-k", "Return")
            self.assertEqual(ended(process), 0)


def in_logical_units(rect, scale):
    """A rectangle of buffer pixels in the surface's logical units, each edge to the nearest."""
    scale120 = round(scale * 120)
    left, top, right, bottom = ((edge * 120 + scale120 // 2) // scale120 for edge in
                                (rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]))
    return [left, top, right - left, bottom - top]


class ScreenReaderAtScales(unittest.TestCase):
    """At a scale above 1 a screen reader finds the window's places in its logical units, as a
    toolkit gives them (GTK's are the design's at 96 DPI): the places drawn at the scale's DPI,
    divided by the scale, at scale 2 (sway) and 1.5 (kwin, through the fractional-scale
    protocol); near the design's own at 96 DPI."""

    VARIANTS = [("sway at scale 2", lambda: Sway(scale=2)),
                ("kwin at scale 1.5", lambda: Kwin(scale=1.5))]

    def test_extents_in_logical_units(self):
        from accessibility import TREE
        for name, compositor in self.VARIANTS:
            with self.subTest(name), compositor() as session:
                session.start_accessibility_bus()
                process = session.start(PROGRAM)
                view = session.find_view(MAIN_TITLE, process)
                dpi = round(96 * session.scale)
                wait_until(lambda: window_look.notes_shown(session.capture(view), dpi),
                           START_TIMEOUT, "the notes at %d DPI" % dpi)
                said = session.read("pravelon", "tree", "click")
                self.assertEqual(ended(process), 0, "the status after \"click\"")
                tree = next(s["tree"] for s in said if "tree" in s)
                self.assertEqual(len(tree), len(TREE))
                for seen, want in zip(tree, TREE):
                    drawn = screen.pixel_rect(want["visible_rect"], dpi)
                    self.assertEqual(seen["extents"], in_logical_units(drawn, session.scale),
                                     "%s, drawn at %s" % (want["control"], drawn))
                    design = screen.pixel_rect(want["visible_rect"])
                    self.assertLessEqual(max(abs(a - b) for a, b in zip(seen["extents"], design)),
                                         2, want["control"])


def main():
    global PROGRAM, ERRORBOX, INPUT, OUTPUT_SCALE, SYSTEM_PYTHON
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--errorbox", required=True)
    parser.add_argument("--input", required=True)
    parser.add_argument("--output-scale", required=True)
    parser.add_argument("--system-python")
    known, rest = parser.parse_known_args()
    SYSTEM_PYTHON = known.system_python
    PROGRAM, ERRORBOX, INPUT, OUTPUT_SCALE = (
        os.path.abspath(p) for p in (known.program, known.errorbox, known.input,
                                     known.output_scale))
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
