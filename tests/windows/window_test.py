#!/usr/bin/env python3
"""Window tests of the real Pravelon.exe under Wine on a virtual display.

Each test starts its own Xvfb (on a display number drawn at random), with or without the
openbox window manager, runs the program with Wine in a prefix of its own, looks at the window
through xwininfo, xprop and xwd screenshots, drives it with xdotool and checks the exit status.

The prefixes live in PRAVELON_WINE_PREFIXES (the build's folder for them; by default one beside
the program): a template made once by wineboot, and for each display a copy of it (its large
files linked, not copied), whose Wine processes end with the display and which is then removed.
So tests, and builds, side by side share no Wine server.

    window_test.py --program Pravelon.exe --errorbox pravelon_errorbox.exe [unittest args]
"""

import fcntl
import functools
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import screen  # noqa: E402
import window_cases  # noqa: E402
import window_look  # noqa: E402
from window_look import button_centre  # noqa: E402
from main_window import (BLACK, BUTTON, BUTTON_FACE, LIGHT_BOX, MAIN_TITLE,  # noqa: E402
                         MAIN_TITLE_PATTERN, NOTES, PLAIN_AREAS, WINDOW, title_pattern)
from screen import inset, pixel_rect, text_lines, wait_until  # noqa: E402

PROGRAM = None
ERRORBOX = None
DPI_CHANGE = None  # the program whose window is told that its DPI changed
PROBE = None  # the program that asks the main window to close and tells its rectangle
HIGH_CONTRAST = None  # the program told whether high contrast is on from the registry
# The title of the platform's report of an error that no handler takes.
UNHANDLED_ERROR_TITLE = "Pravelon"
PREFIXES = None  # the folder of the template prefix and the tests' own
SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir)

# Limits against hangs only; nothing here measures speed.
START_TIMEOUT = 60.0
END_TIMEOUT = 20.0

ended = functools.partial(screen.ended, timeout=END_TIMEOUT)
still_running = functools.partial(screen.still_running, seconds=1.0)


# Wine's own error messages stay on: a failing test shows them with the program's standard error.
WINE_SETTINGS = dict(WINEDEBUG="-all,err+all", WINEDLLOVERRIDES="mscoree,mshtml=")


def wine_command(*command):
    """COMMAND, a Wine program, run without address randomisation, as cmake/wine-run.sh runs
    them: Debian's Wine loader can otherwise get its heap on the pages Wine maps for itself, and
    then ends at once with status 1. The Wine processes it starts inherit this."""
    return ["setarch", os.uname().machine, "-R", *command]


def template_prefix():
    return os.path.join(PREFIXES, "template")


def prefixes_for(program):
    """The folder of the template prefix and the tests' own: PRAVELON_WINE_PREFIXES, else one
    beside the program."""
    return os.path.abspath(os.environ.get("PRAVELON_WINE_PREFIXES")
                           or os.path.join(os.path.dirname(program), "wine-window-prefixes"))


def prepare_template():
    """Makes the template prefix once (one test makes it while the others wait); later runs
    reuse it. It is made under another name and renamed when its server has ended, so that a
    template that is there is complete."""
    screen.require_tools(("wine", "wineboot", "wineserver", "setarch") + screen.DISPLAY_TOOLS,
                         "scripts/windows-packages.txt")
    template = template_prefix()
    if os.path.isdir(template):
        return
    os.makedirs(PREFIXES, exist_ok=True)
    with open(template + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.isdir(template):
            return
        making = template + ".making"
        shutil.rmtree(making, ignore_errors=True)
        env = dict(os.environ, WINEPREFIX=making, **WINE_SETTINGS)
        env.pop("DISPLAY", None)
        boot = subprocess.run(wine_command("wineboot", "-i"), env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=600)
        subprocess.run(["wineserver", "-w"], env=env, timeout=600)
        if boot.returncode != 0:
            raise RuntimeError("wineboot failed with status %d: %s"
                               % (boot.returncode, boot.stdout.decode(errors="replace")))
        os.rename(making, template)


def link_or_copy(source, destination):
    """The template's programs and libraries are only read: linked. The registry, which Wine
    writes, is copied."""
    if not source.endswith(".reg"):
        try:
            os.link(source, destination)
            return destination
        except OSError:
            pass
    return shutil.copy2(source, destination)


class WineDisplay(screen.VirtualDisplay):
    """Xvfb on a free display number, optionally with openbox, and Wine programs on it. It is
    the Windows driver's session of the window cases (window_cases.Session)."""

    start_timeout = START_TIMEOUT
    end_timeout = END_TIMEOUT

    def environment(self, base):
        env = super().environment(base)
        env.update(WINEPREFIX=os.path.join(self.scratch, "wine"), **WINE_SETTINGS)
        return env

    @property
    def scratch_parent(self):
        # The display's scratch folder holds its prefix: beside the template, on the same file
        # system, so that the template's files can be linked.
        return PREFIXES

    def prepare(self):
        shutil.copytree(template_prefix(), self.env["WINEPREFIX"], symlinks=True,
                        copy_function=link_or_copy)

    def openbox_command(self):
        if shutil.which("openbox") is None:
            raise unittest.SkipTest("openbox is not installed")
        return super().openbox_command()

    def command(self, program):
        return wine_command("wine", program)

    def start(self, program, extra_env=None):
        """Starts a program ("main" and "errorbox" name the two under test) on the display."""
        program = {"main": PROGRAM, "errorbox": ERRORBOX}.get(program, program)
        return super().start(program, extra_env)

    def capture(self, window):
        # Between two states (a box going, a repaint) Wine's window can be gone for a moment.
        return wait_until(lambda: self.capture_now(window), self.start_timeout,
                          "a picture of the window %s" % window)

    def capture_now(self, window):
        try:
            return super().capture(window)
        except subprocess.CalledProcessError:
            return None

    def focus(self):
        return self.run(["xdotool", "getwindowfocus"], check=False).strip()

    def window(self, title, process):
        found = self.find_window(title_pattern(title), process)
        self.target = found
        return found

    def keys_to(self):
        """Where keys are sent: to the focus under a window manager; without one, Wine does
        not give the X focus to its windows, and keys are sent to the window last found or
        waited for."""
        return [] if self.window_manager else ["--window", self.target]

    def key(self, *names):
        self.xdotool("key", *self.keys_to(), *names)

    def key_down(self, name):
        self.xdotool("keydown", *self.keys_to(), name)

    def key_up(self, name):
        self.xdotool("keyup", *self.keys_to(), name)

    def wait_focus(self, window):
        # A key sent while Wine is still letting go of the window that had the focus can fail
        # with BadWindow: keys go to the focus once it is the window's.
        self.target = window
        if self.window_manager:
            wait_until(lambda: self.focus() == window, self.start_timeout,
                       "the window %s to take the focus" % window)

    @staticmethod
    def box_areas(picture):
        """Where MessageBoxW draws its sign and its text."""
        return box_sign_area(picture), box_text_area(picture)

    @staticmethod
    def box_button(picture):
        """The centre of MessageBoxW's one button, at the middle of its bottom."""
        return picture.width // 2, picture.height - 15

    ended = staticmethod(lambda process: ended(process))
    still_running = staticmethod(lambda process: still_running(process))

    @staticmethod
    def errors(process):
        return ""  # Wine's own messages go there too

    def end_wine(self):
        """Ends every Wine process of the prefix and waits until its server is gone, so that
        the next program does not meet a server that is shutting down."""
        if self.env is None:
            return  # no display, so no Wine server of its own
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=START_TIMEOUT)
        subprocess.run(["wineserver", "-w"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=START_TIMEOUT)

    def __exit__(self, *exc):
        # What Wine said and showed, while its processes are still there to be asked.
        if exc and exc[0] is not None and self.env is not None:
            self.report_failure()
        # Every Wine process of the prefix ends with the display it was shown on.
        self.end_wine()
        return super().__exit__(*exc)

    def probe(self, *command):
        """What the probe program does to the main window or prints of it
        (main_window_probe.cpp)."""
        result = subprocess.run(wine_command("wine", PROBE, *command), env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                timeout=START_TIMEOUT)
        if result.returncode != 0:
            raise AssertionError("main_window_probe %s failed with status %d: %s" % (
                " ".join(command), result.returncode, result.stdout.decode(errors="replace")))
        return result.stdout.decode(errors="replace")

    def window_rect(self):
        """The main window's outer rectangle (left, top, right, bottom), its client area's size,
        its DPI and its monitor's work area, as the system sees them."""
        words = self.probe("rect").split()
        numbers = [int(word) for word in words if word.lstrip("-").isdigit()]
        return numbers[0:4], numbers[4:6], numbers[6], numbers[7:11]

    def set_registry_value(self, key, name, kind, data, end_wine=True):
        """A value of the prefix's registry, read by programs started after (and by those
        running, where they read it again: then Wine is not ended)."""
        command = wine_command("wine", "reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f")
        result = subprocess.run(command, env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=START_TIMEOUT)
        if result.returncode != 0:
            raise AssertionError("%s failed with status %d: %s" % (
                command, result.returncode, result.stdout.decode(errors="replace")))
        if end_wine:
            self.end_wine()

    def import_registry(self, lines):
        """Values of the prefix's registry, written as regedit reads them, for programs started
        after."""
        path = os.path.join(self.scratch, "settings.reg")
        with open(path, "w", encoding="utf-16") as file:
            file.write("Windows Registry Editor Version 5.00\r\n\r\n" + "\r\n".join(lines)
                       + "\r\n")
        result = subprocess.run(wine_command("wine", "regedit", "/S", path), env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                timeout=START_TIMEOUT)
        if result.returncode != 0:
            raise AssertionError("regedit failed with status %d: %s" % (
                result.returncode, result.stdout.decode(errors="replace")))
        self.end_wine()

    def set_logical_dpi(self, dpi):
        """The prefix's DPI setting."""
        self.set_registry_value(r"HKCU\Control Panel\Desktop", "LogPixels", "REG_DWORD", str(dpi))

    def set_short_date(self, picture):
        """The short date of the user's regional settings, as the user sets it."""
        self.set_registry_value(r"HKCU\Control Panel\International", "sShortDate", "REG_SZ",
                                picture)


class WindowsDriver:
    """The window cases under Wine: Xvfb, with openbox where a case needs a window manager.
    Windows offers keys to screen readers through its own hooks, not a registry: the screen
    reader's cases are in accessibility_test.py."""

    session = WineDisplay
    CLICK_VARIANTS = [("without a window manager", {}),
                      ("under openbox", {"window_manager": True})]
    CLICK_KEYS = ("space", "Return", "KP_Enter")
    FRAME_CLOSES = [
        ("the window manager's close (Alt+F4)", {"window_manager": True},
         lambda display, window: display.key("alt+F4")),
        ("Alt+F4 without a window manager", {}, lambda display, window: display.key("alt+F4")),
    ]
    BOX_FRAME_CLOSES = [("the window manager's close", {"window_manager": True},
                         lambda display, box: display.key("alt+F4"))]
    BOX_VARIANTS = CLICK_VARIANTS
    UNACTIVATED = [("no window manager", lambda: WineDisplay())]

    @staticmethod
    def start_in_high_contrast(display):
        # The system's own setting: a scheme and high contrast on, read by the program that is
        # told from the registry whether it is on.
        display.import_registry(YELLOW_ON_BLACK + ["", HIGH_CONTRAST_KEY, '"Flags"="127"'])
        process = display.start(HIGH_CONTRAST)
        return process, display.window(MAIN_TITLE, process)


class WindowBehaviour(window_cases.WindowCases, unittest.TestCase):
    """The window cases (tests/support/window_cases.py) under Wine."""

    driver = WindowsDriver


def whole_notes(display, window, dpi):
    """A picture of the window once all eight lines of its notes show."""
    picture = notes_shown(display, window, dpi)
    return picture if picture and len(window_look.notes_lines(picture, dpi)) >= 8 else None


def notes_shown(display, window, dpi=96):
    """A picture of the window once it is painted and its notes are in: the notes box light,
    with text in it (an X window not yet painted is black, which would pass for text)."""
    picture = display.capture(window)
    box = inset(pixel_rect(NOTES, dpi), 3)
    painted = picture.share_of(box, LIGHT_BOX) > 0.5
    return picture if painted and picture.dark_rows(box) else None


class MainWindow(unittest.TestCase):
    """The window as it shows, and the ways to end it: each ends with status 0."""

    def start(self, display):
        process = display.start(PROGRAM)
        window = display.find_window(MAIN_TITLE_PATTERN, process)
        picture = wait_until(lambda: notes_shown(display, window), START_TIMEOUT, "the notes")
        return process, window, picture

    def test_the_design_scaled_at_each_dpi(self):
        # The system's DPI setting, in each case's own prefix: the program lays itself out at
        # it. (Wine tells every program the real DPI; on Windows the manifest's DPI awareness,
        # which the PE test checks, is what makes it so.)
        for dpi in window_look.WINE_DPIS:
            with self.subTest(dpi=dpi), WineDisplay(dpi=dpi) as display:
                if dpi != 96:
                    display.set_logical_dpi(dpi)
                process = display.start(PROGRAM)
                window = display.find_window(MAIN_TITLE_PATTERN, process)
                _, _, width, height = display.geometry(window)
                self.assertEqual((width, height), window_look.client_size(dpi), "the client area")
                picture = wait_until(lambda: whole_notes(display, window, dpi), START_TIMEOUT,
                                     "the eight lines of notes")
                saved = display.save(window, "pravelon-windows-%d" % dpi)
                window_look.check_look(self, picture, dpi,
                                       "at %d DPI (picture: %s)" % (dpi, saved))
                if dpi == 96:
                    properties = display.run(["xprop", "-id", window])
                    self.assertIn('_NET_WM_NAME(UTF8_STRING) = "%s"' % MAIN_TITLE, properties)
                display.xdotool("key", "--window", window, "Return")
                self.assertEqual(ended(process), 0)

    def test_a_change_of_dpi_lays_the_window_out_again(self):
        # A program that runs the real start-up and, once the window shows, sends it the
        # message a monitor of 192 DPI brings, with the rectangle the system would suggest.
        with WineDisplay(dpi=192) as display:
            process = display.start(DPI_CHANGE)
            window = display.find_window(MAIN_TITLE_PATTERN, process)
            expected = window_look.client_size(192)
            wait_until(lambda: display.geometry(window)[2:] == expected, START_TIMEOUT,
                       "the client area at 192 DPI")
            picture = wait_until(lambda: whole_notes(display, window, 192), START_TIMEOUT,
                                 "the eight lines of notes at 192 DPI")
            saved = display.save(window, "pravelon-windows-dpi-changed")
            window_look.check_look(self, picture, 192, "after the change (picture: %s)" % saved)
            # The frame stands where the system suggested: its top-left at (100, 80), the client
            # area just inside it.
            x, y, _, _ = display.geometry(window)
            self.assertTrue(100 <= x < 140 and 80 <= y < 160, (x, y))
            display.xdotool("key", "--window", window, "Return")
            self.assertEqual(ended(process), 0)

    def test_the_window_fits_its_monitors_work_area(self):
        # Where the design at the DPI is larger than the work area, the whole design is drawn
        # at the largest DPI at which the window fits; where it fits, it is the design itself.
        cases = [(192, (1920, 1080)), (144, (1366, 768)), (96, (1366, 768)), (192, (2560, 1600))]
        for dpi, size in cases:
            with self.subTest(dpi=dpi, size=size), WineDisplay(dpi=dpi, size=size) as display:
                if dpi != 96:
                    display.set_logical_dpi(dpi)
                process = display.start(PROGRAM)
                window = display.find_window(MAIN_TITLE_PATTERN, process)
                self.assertEqual(display.window_rect()[2], dpi, "the window's DPI")
                drawn_dpi, where = self.check_fit(display, dpi)
                picture = wait_until(lambda: whole_notes(display, window, drawn_dpi),
                                     START_TIMEOUT, "the eight lines of notes")
                saved = display.save(window, "pravelon-windows-fit-%d-%dx%d" % ((dpi,) + size))
                window_look.check_look(self, picture, drawn_dpi, "drawn at %d DPI (%s; picture: %s)"
                                       % (drawn_dpi, where, saved))
                display.xdotool("key", "--window", window, "Return")
                self.assertEqual(ended(process), 0)

    def check_fit(self, display, dpi, largest=True):
        """Checks that the main window lies inside its monitor's work area, drawn at `dpi`
        where the design fits there and else at a smaller DPI, the largest that does unless
        told otherwise; returns the DPI it is drawn at and what the system says of the
        rectangles."""
        outer, client, _, work = display.window_rect()
        where = "window %s, client %s, work area %s" % (outer, client, work)
        self.assertTrue(work[0] <= outer[0] and work[1] <= outer[1]
                        and outer[2] <= work[2] and outer[3] <= work[3],
                        "the window overruns its work area: " + where)
        frame = (outer[2] - outer[0] - client[0], outer[3] - outer[1] - client[1])
        room = (work[2] - work[0], work[3] - work[1])
        fits = lambda d: all(c + f <= r for c, f, r in zip(window_look.client_size(d), frame,
                                                             room))
        drawn = [d for d in range(24, dpi + 1) if window_look.client_size(d) == tuple(client)]
        self.assertTrue(drawn, "the client area is no scale of the design: " + where)
        if fits(dpi):
            self.assertEqual(drawn[-1], dpi, "the design fits, yet is scaled: " + where)
        elif largest:
            self.assertFalse(fits(drawn[-1] + 1), "a larger scale fits: " + where)
        return drawn[-1], where

    def test_a_change_of_dpi_keeps_the_window_inside_the_work_area(self):
        # Told that its DPI is now 192 on a screen of 1920 x 1080 (as the system tells it when
        # it moves to such a monitor), at a place the system suggests (100, 80), where the
        # design would run over the bottom.
        with WineDisplay(size=(1920, 1080)) as display:
            process = display.start(DPI_CHANGE)
            window = display.find_window(MAIN_TITLE_PATTERN, process)
            wait_until(lambda: display.window_rect()[1] != list(window_look.client_size(96)),
                       START_TIMEOUT, "the layout at the new DPI")
            # The frame the system draws stays the one of the DPI it gave the window (96), which
            # is smaller than the one the window reckons at 192: a scale a little larger would
            # fit that frame.
            drawn_dpi, where = self.check_fit(display, 192, largest=False)
            self.assertLess(drawn_dpi, 192, where)
            picture = wait_until(lambda: whole_notes(display, window, drawn_dpi), START_TIMEOUT,
                                 "the eight lines of notes")
            saved = display.save(window, "pravelon-windows-dpi-changed-fit")
            window_look.check_look(self, picture, drawn_dpi, "drawn at %d DPI (%s; picture: %s)"
                                   % (drawn_dpi, where, saved))
            display.xdotool("key", "--window", window, "Return")
            self.assertEqual(ended(process), 0)

    def test_at_96_dpi_on_a_large_screen_the_window_is_the_readmes_picture(self):
        # The picture in the README was taken under openbox: the client area inside its frame
        # is the window's own, pixel for pixel.
        readme = screen.png_picture(os.path.join(SOURCE_DIR, "docs", "screenshot-windows.png"))
        with WineDisplay(window_manager=True, size=(1920, 1200)) as display:
            process = display.start(PROGRAM)
            window = display.find_window(MAIN_TITLE_PATTERN, process)
            picture = wait_until(lambda: whole_notes(display, window, 96), START_TIMEOUT,
                                 "the eight lines of notes")
            frame = readme.width - picture.width, readme.height - picture.height
            inside = frame[0] // 2, frame[1] - frame[0] // 2  # the frame's side and title
            differing = sum(1 for x, y, colour in picture.region((0, 0, picture.width,
                                                                   picture.height))
                            if readme.at(x + inside[0], y + inside[1]) != colour)
            saved = display.save(window, "pravelon-windows-96-large-screen")
            self.assertEqual(differing, 0, "pixels unlike the README's (picture: %s)" % saved)
            press_return(display, True, window, MAIN_TITLE)
            self.assertEqual(ended(process), 0)

    def test_not_resizable_under_a_window_manager(self):
        with WineDisplay(window_manager=True) as display:
            process, window, _ = self.start(display)
            properties = display.run(["xprop", "-id", window])
            self.assertIn("program specified minimum size: 738 by 545", properties)
            self.assertIn("program specified maximum size: 738 by 545", properties)
            display.xdotool("key", "Return")
            self.assertEqual(ended(process), 0)

    def test_starts_where_the_system_cannot_read_its_own_dates(self):
        # Korean short dates ("2026. 12. 24.") are written by oleaut32 but not read back by it.
        with WineDisplay() as display:
            process = display.start(PROGRAM, {"LC_ALL": "ko_KR.UTF-8"})
            self.start_up_ends_by_the_button(display, process, "in Korean")

    def test_starts_in_any_short_date_with_quoted_text_or_an_era(self):
        self.starts_in_each_short_date(["'Il' d/M/yyyy", "'Oggi' d/M/yyyy", "gg yyyy/MM/dd",
                                        "d/M/yyyy 'Oggi'", "d 'de' MMMM 'de' yyyy",
                                        "''d''.M.''yyyy''", "'L''anno' yyyy, d/M"])

    def test_starts_in_any_short_date_with_names_orders_and_separators(self):
        # Day and month names, any order and separator, none at all, two-digit years.
        self.starts_in_each_short_date(["dddd d MMMM yyyy", "yyyy/d/M", "yyyyMMdd", "d.M.yy"])

    def starts_in_each_short_date(self, pictures):
        """The short date of the user's regional settings set to each picture in turn, in a
        prefix of its own."""
        for picture in pictures:
            with self.subTest(picture=picture), WineDisplay() as display:
                display.set_short_date(picture)
                process = display.start(PROGRAM)
                self.start_up_ends_by_the_button(display, process, "with %r" % picture)

    def start_up_ends_by_the_button(self, display, process, where):
        """The start-up shows the window and no box; the window's notes come, and its button
        ends the program with status 0."""
        def window_or_box():
            for name in (MAIN_TITLE_PATTERN, "^VARELO$"):
                ids = display.run(["xdotool", "search", "--onlyvisible", "--name", name],
                                  check=False).split()
                if ids:
                    return name, ids[0]
            if process.poll() is not None:
                raise AssertionError("the program ended early %s with status %d: %s"
                                     % (where, process.returncode, process.stderr.read().decode()))
            return None

        name, window = wait_until(window_or_box, START_TIMEOUT, "the window or a box")
        self.assertEqual(name, MAIN_TITLE_PATTERN, "a start-up step failed " + where)
        wait_until(lambda: notes_shown(display, window), START_TIMEOUT, "the notes " + where)
        x, y = button_centre()
        display.xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")
        self.assertEqual(ended(process), 0, where)

def box_sign_area(picture):
    return (0, 0, 50, picture.height - 30)


def box_text_area(picture):
    return (50, 0, picture.width - 50, picture.height - 30)


def box_painted(picture):
    """The picture of a message box once its surface, its sign and its text are painted."""
    surface = picture.at(picture.width - 3, picture.height - 3)
    if surface == BLACK:
        return None
    sign = picture.count_of(box_sign_area(picture), surface) < 50 * (picture.height - 30)
    return picture if sign and picture.dark_rows(box_text_area(picture)) else None


class ErrorMessageBox(unittest.TestCase):
    """The error routine's box, shown for real by Windows' own MessageBoxW."""

    def test_title_and_look(self):
        with WineDisplay() as display:
            process = display.start(ERRORBOX)
            window = display.find_window("^VARELO$", process)
            properties = display.run(["xprop", "-id", window])
            self.assertIn('_NET_WM_NAME(UTF8_STRING) = "VARELO"', properties)
            # Read only once the box is painted: a box not yet painted is black, which would
            # pass for text. The sign stands at the left, the text beside it, the button below
            # them.
            picture = wait_until(lambda: box_painted(display.capture(window)), START_TIMEOUT,
                                 "the box to be painted")
            saved = display.save(window, "pravelon-windows-varelo")
            lines = text_lines(picture.dark_rows(box_text_area(picture)))
            self.assertEqual(len(lines), 2, "lines of text %s (picture: %s)" % (lines, saved))
            warm = sum(1 for _, _, (r, g, b) in picture.region(box_sign_area(picture))
                       if r > 180 and g > 150 and b < 100)
            self.assertGreater(warm, 20, "the exclamation sign (picture: %s)" % saved)
            self.assertTrue(still_running(process), "the box did not wait")
            display.xdotool("key", "--window", window, "Return")
            # Critical phase: the error routine ends the program.
            self.assertEqual(ended(process), 1)


def press_return(display, window_manager, window, title):
    """Return, for the window of that title. Under a window manager, once the window has the
    focus, to the focus: a key sent to a window there can fail with BadWindow while Wine is
    still letting go of the box that had it."""
    if window_manager:
        wait_until(lambda: display.run(["xdotool", "getwindowfocus", "getwindowname"],
                                       check=False).strip() == title,
                   START_TIMEOUT, "%s to have the focus" % title)
        display.xdotool("key", "Return")
    else:
        display.xdotool("key", "--window", window, "Return")


HIGH_CONTRAST_KEY = r"[HKEY_CURRENT_USER\Control Panel\Accessibility\HighContrast]"
# A scheme as the user sets it (HKCU\Control Panel\Colors): yellow text on black, cyan on the
# black buttons. SetSysColors' indexes and RRGGBB for the change while the window shows.
YELLOW_ON_BLACK = [r"[HKEY_CURRENT_USER\Control Panel\Colors]", '"Window"="0 0 0"',
                   '"WindowText"="255 255 0"', '"ButtonFace"="0 0 0"', '"ButtonText"="0 255 255"',
                   '"ButtonHilight"="255 255 255"', '"ButtonLight"="192 192 192"',
                   '"ButtonShadow"="128 128 128"', '"ButtonDkShadow"="255 255 255"']
WHITE_ON_NAVY = ["5=000080", "8=FFFFFF"]  # COLOR_WINDOW, COLOR_WINDOWTEXT


class HighContrast(unittest.TestCase):
    """The user's high-contrast colours: the window is painted in them while high contrast is
    on, follows them while it shows, and keeps the design while it is off."""

    def colours_shown(self, display, window):
        """The window's surface (a plain area), the commonest other colour in the notes box
        (its text) and the colour in the middle of the button's face left of its icon."""
        picture = display.capture(window)
        surface = picture.at(*pixel_rect(PLAIN_AREAS[0])[:2])
        counts = {}
        for _, _, colour in picture.region(inset(pixel_rect(NOTES), 4)):
            counts[colour] = counts.get(colour, 0) + 1
        box = max(counts, key=counts.get)
        text = max((c for c in counts if c != box), key=counts.get, default=box)
        x, y, _, height = pixel_rect(BUTTON)
        return picture, surface, box, text, picture.at(x + 6, y + height // 2)

    def wait_for_colours(self, display, window, surface, text, face, what):
        def shown():
            try:
                picture, *seen = self.colours_shown(display, window)
            except subprocess.CalledProcessError:
                return None  # the window is being painted again
            return (picture, seen) if seen == [surface, surface, text, face] else None
        try:
            return wait_until(shown, START_TIMEOUT, what)
        except AssertionError as error:
            raise AssertionError("%s (seen: surface, notes box, text, button face %s)"
                                 % (error, self.colours_shown(display, window)[1:])) from None

    def test_painted_in_the_users_colours_at_start_and_while_the_window_shows(self):
        with WineDisplay() as display:
            display.import_registry(YELLOW_ON_BLACK + ["", HIGH_CONTRAST_KEY, '"Flags"="127"'])
            process = display.start(HIGH_CONTRAST)
            window = display.find_window(MAIN_TITLE_PATTERN, process)
            picture, (surface, _, text, _) = self.wait_for_colours(
                display, window, (0, 0, 0), (255, 255, 0), (0, 0, 0), "the scheme's colours")
            display.save(window, "pravelon-windows-high-contrast")
            self.assertGreaterEqual(window_cases.contrast(surface, text), 7.0)
            notes = inset(pixel_rect(NOTES), 2)
            rows = sorted({y for _, y, colour in picture.region(notes) if colour == text})
            self.assertEqual(len(text_lines(rows)), 8, "lines of notes in the scheme's text")

            # The user changes the scheme's colours: the window follows.
            display.probe("syscolors", *WHITE_ON_NAVY)
            _, (surface, _, text, _) = self.wait_for_colours(
                display, window, (0, 0, 128), (255, 255, 255), (0, 0, 0),
                "the changed colours")
            display.save(window, "pravelon-windows-high-contrast-changed")
            self.assertGreaterEqual(window_cases.contrast(surface, text), 7.0)

            # High contrast off, then on again.
            for flags, expected in (("126", (WINDOW, LIGHT_BOX, BUTTON_FACE)),
                                    ("127", ((0, 0, 128), (0, 0, 128), (0, 0, 0)))):
                display.set_registry_value(r"HKCU\Control Panel\Accessibility\HighContrast",
                                           "Flags", "REG_SZ", flags, end_wine=False)
                display.probe("settingchange")
                surface, box, face = expected
                def looks():
                    _, *seen = self.colours_shown(display, window)
                    return seen[0] == surface and seen[1] == box and seen[3] == face
                wait_until(looks, START_TIMEOUT, "the look with the flags %s" % flags)
            display.xdotool("key", "--window", window, "Return")
            self.assertEqual(ended(process), 0)

    def test_off_the_design_stays_whatever_the_system_colours(self):
        # The real program: Wine never says high contrast is on.
        with WineDisplay() as display:
            display.import_registry(YELLOW_ON_BLACK)
            process = display.start(PROGRAM)
            window = display.find_window(MAIN_TITLE_PATTERN, process)
            wait_until(lambda: notes_shown(display, window), START_TIMEOUT, "the notes")
            _, surface, box, _, face = self.colours_shown(display, window)
            self.assertEqual((surface, box, face), (WINDOW, LIGHT_BOX, BUTTON_FACE))
            display.xdotool("key", "--window", window, "Return")
            self.assertEqual(ended(process), 0)


class CloseRequestWhileABoxIsUp(unittest.TestCase):
    """The close request the task manager sends (WM_CLOSE) reaches the main window while the
    error routine's box is up: the window ends and the box it owns with it, which closes the
    box. The program ends as one that reported an error (status 1), and shows nothing more (no
    report of an unhandled error, status 2): where the error routine repeats the step, start-up
    goes on with no window left; where the error is one it does not list, it ends the program."""

    def test_the_program_ends_with_status_1_and_shows_nothing_more(self):
        cases = [("disk not ready, the step repeated", "51", "71"),
                 ("an unlisted error in the critical phase", "52", "52")]
        for name, step, error in cases:
            with self.subTest(name), WineDisplay() as display:
                process = display.start(ERRORBOX, {
                    "PRAVELON_ERRORBOX_SCENARIO": "prima_attivazione",
                    "PRAVELON_ERRORBOX_STEP": step, "PRAVELON_ERRORBOX_ERROR": error})
                box = display.find_window("^VARELO$", process)
                display.find_window(MAIN_TITLE_PATTERN, process)
                wait_until(lambda: box_painted(display.capture(box)), START_TIMEOUT,
                           "the box to be painted")
                display.probe("close")
                reports = []

                def ended_watching_for_a_report():
                    ids = display.run(["xdotool", "search", "--onlyvisible", "--name",
                                       "^%s$" % UNHANDLED_ERROR_TITLE], check=False).split()
                    reports.extend(ids)
                    return process.poll() is not None

                wait_until(ended_watching_for_a_report, END_TIMEOUT, "the program to end")
                self.assertEqual(process.returncode, 1, process.stderr.read().decode())
                self.assertEqual(reports, [], "a report of an unhandled error showed")


def main():
    global PROGRAM, ERRORBOX, PREFIXES, DPI_CHANGE, PROBE, HIGH_CONTRAST
    PROGRAM, ERRORBOX, argv = screen.program_arguments()
    DPI_CHANGE = os.path.join(os.path.dirname(ERRORBOX), "pravelon_dpi_change.exe")
    PROBE = os.path.join(os.path.dirname(ERRORBOX), "pravelon_main_window_probe.exe")
    HIGH_CONTRAST = os.path.join(os.path.dirname(ERRORBOX), "pravelon_high_contrast.exe")
    PREFIXES = prefixes_for(PROGRAM)
    prepare_template()
    unittest.main(argv=argv, verbosity=2)


if __name__ == "__main__":
    main()
