#!/usr/bin/env python3
"""Window tests of the real Linux program under a virtual display.

Each test starts its own Xvfb (on a display number drawn at random), with or without the
openbox window manager, runs `pravelon` (or `pravelon_errorbox`), looks at the window through
xwininfo, xprop and xwd screenshots, drives it with xdotool and checks how the process ends.

    window_test.py --program PATH --errorbox PATH [unittest arguments, e.g. a test name]
"""

import functools
import os
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import screen  # noqa: E402
from main_window import MAIN_TITLE, MAIN_TITLE_PATTERN, title_pattern  # noqa: E402
import window_cases  # noqa: E402
import window_look  # noqa: E402
from window_cases import box_sign_area, box_text_area  # noqa: E402
from screen import text_lines, wait_until  # noqa: E402

PROGRAM = None
ERRORBOX = None
IDLE_WINDOW_MANAGER = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                   "idle_window_manager.py")

# Limits against hangs only; nothing here measures speed.
START_TIMEOUT = 30.0
END_TIMEOUT = 15.0

ended = functools.partial(screen.ended, timeout=END_TIMEOUT)
still_running = functools.partial(screen.still_running, seconds=0.7)


class VirtualDisplay(screen.VirtualDisplay):
    """Xvfb on a free display number, optionally with openbox (or, if asked, a window manager
    that never activates a window: idle_window_manager.py), the Linux programs on it, and the
    desktop's settings served on it by xsettingsd. It is the X driver's session of the window
    cases (window_cases.Session)."""

    start_timeout = START_TIMEOUT
    end_timeout = END_TIMEOUT
    xsettingsd = None

    def __init__(self, *arguments, never_activates=False, **options):
        super().__init__(*arguments, **options)
        self.never_activates = never_activates

    def __enter__(self):
        screen.require_tools(screen.DISPLAY_TOOLS, "scripts/linux-packages.txt")
        return super().__enter__()

    def environment(self, base):
        env = super().environment(base)
        # The program's DPI comes from the screen unless a test sets it.
        env.pop("PRAVELON_DPI", None)
        return env

    def start_window_manager(self):
        if not self.never_activates:
            return super().start_window_manager()
        log = self.log_file("idle_window_manager")
        manager = subprocess.Popen([sys.executable, IDLE_WINDOW_MANAGER], env=self.env,
                                   stdout=subprocess.PIPE, stderr=log)
        manager.log = log
        self.processes.append(manager)
        if manager.stdout.readline().strip() != b"ready":
            manager.wait(self.end_timeout)
            self.alive(manager, "idle_window_manager.py")

    def start(self, program, extra_env=None):
        """Starts a program ("main" and "errorbox" name the two under test) on the display."""
        program = {"main": PROGRAM, "errorbox": ERRORBOX}.get(program, program)
        return super().start(program, extra_env)

    def window(self, title, process):
        return self.find_window(title_pattern(title), process)

    def key(self, *names):
        self.xdotool("key", *names)

    def key_down(self, name):
        self.xdotool("keydown", name)

    def key_up(self, name):
        self.xdotool("keyup", name)

    def wait_focus(self, window):
        wait_until(lambda: focused_window(self) == window, self.start_timeout,
                   "the window %s to take the focus" % window)

    ended = staticmethod(lambda process: ended(process))
    still_running = staticmethod(lambda process: still_running(process))

    @staticmethod
    def errors(process):
        return process.stderr.read().decode(errors="replace")

    def serve_settings(self, settings):
        """Starts xsettingsd with these settings ({name: value}) or, when it runs, makes it read
        them again; returns once any client can read them."""
        path = os.path.join(self.scratch, "xsettingsd.conf")
        with open(path, "w", encoding="utf-8") as file:
            for name, value in settings.items():
                file.write("%s %s\n" % (name, '"%s"' % value if isinstance(value, str) else value))
        if self.xsettingsd is None:
            screen.require_tools(("xsettingsd", "dump_xsettings"), "scripts/linux-packages.txt")
            log = self.log_file("xsettingsd")
            self.xsettingsd = subprocess.Popen(["xsettingsd", "-c", path], env=self.env,
                                               stdout=subprocess.DEVNULL, stderr=log)
            self.xsettingsd.log = log
            self.processes.append(self.xsettingsd)
        else:
            self.xsettingsd.send_signal(signal.SIGHUP)
        wait_until(lambda: self.alive(self.xsettingsd, "xsettingsd")
                   and self.served() == settings, START_TIMEOUT, "xsettingsd to serve %s" % settings)

    def served(self):
        """The settings a client reads now ({name: value}); None while no one serves them."""
        result = subprocess.run(["dump_xsettings"], env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=self.end_timeout)
        if result.returncode != 0:
            return None
        settings = {}
        for line in result.stdout.decode().splitlines():
            name, _, value = line.partition(" ")
            settings[name] = value[1:-1] if value.startswith('"') else int(value)
        return settings

    def stop_serving(self):
        self.xsettingsd.terminate()
        self.xsettingsd.wait(self.end_timeout)
        self.xsettingsd = None
        wait_until(lambda: self.served() is None, START_TIMEOUT, "xsettingsd's selection to go")


class XDriver:
    """The window cases on X: Xvfb, with openbox where a case needs a window manager."""

    session = VirtualDisplay
    CLICK_VARIANTS = [("without a window manager", {}),
                      ("under openbox", {"window_manager": True})]
    CLICK_KEYS = ("space", "Return", "KP_Enter")
    FRAME_CLOSES = [
        ("openbox's Alt+F4 (WM_DELETE_WINDOW)", {"window_manager": True},
         lambda display, window: display.key("alt+F4")),
        ("Alt+F4 without a window manager", {}, lambda display, window: display.key("alt+F4")),
        ("the window destroyed", {"window_manager": True},
         lambda display, window: display.xdotool("windowclose", window)),
    ]
    BOX_FRAME_CLOSES = [("the window manager's close", {"window_manager": True},
                         lambda display, box: display.key("alt+F4"))]
    BOX_VARIANTS = CLICK_VARIANTS
    UNACTIVATED = [
        ("no window manager", lambda: VirtualDisplay()),
        ("a window manager that never activates",
         lambda: VirtualDisplay(window_manager=True, never_activates=True)),
    ]

    @staticmethod
    def start_in_high_contrast(display):
        # The desktop's theme, through XSETTINGS.
        display.serve_settings({"Net/ThemeName": "HighContrast"})
        process = display.start("main")
        return process, display.window(MAIN_TITLE, process)


class WindowBehaviour(window_cases.WindowCases, unittest.TestCase):
    """The window cases (tests/support/window_cases.py) on X."""

    driver = XDriver

def notes_shown(display, window, dpi):
    picture = display.capture(window)
    return picture if window_look.notes_shown(picture, dpi) else None


class MainWindowLayout(unittest.TestCase):
    """The window as it shows at each DPI: the 96-DPI design scaled, its size, its place and
    its properties."""

    # The DPIs, each with or without a window manager (the client area is the same either way).
    CASES = [(72, False), (96, False), (120, True), (144, True), (192, False), (288, True)]

    def test_the_design_scaled_at_each_dpi(self):
        self.assertEqual(tuple(dpi for dpi, _ in self.CASES), window_look.LINUX_DPIS)
        for dpi, window_manager in self.CASES:
            with self.subTest(dpi=dpi), \
                    VirtualDisplay(dpi=dpi, window_manager=window_manager) as display:
                process = display.start(PROGRAM)
                window = display.find_window(MAIN_TITLE_PATTERN, process)
                expected = window_look.client_size(dpi)
                _, _, width, height = display.geometry(window)
                self.assertEqual((width, height), expected)
                picture = wait_until(
                    lambda: self.whole_notes(display, window, dpi), START_TIMEOUT,
                    "the eight lines of notes")
                saved = display.save(window, "pravelon-%d" % dpi)
                window_look.check_look(self, picture, dpi, "at %d DPI (picture: %s)" % (dpi, saved))
                display.xdotool("key", "Return")
                self.assertEqual(ended(process), 0)

    @staticmethod
    def whole_notes(display, window, dpi):
        picture = display.capture(window)
        return picture if len(window_look.notes_lines(picture, dpi)) >= 8 else None

    def test_96_dpi_without_window_manager(self):
        with VirtualDisplay(dpi=96) as display:
            process = display.start(PROGRAM)
            window = display.find_window(MAIN_TITLE_PATTERN, process)
            x, y, width, height = display.geometry(window)
            self.assertEqual((width, height), (738, 545))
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

    def test_the_same_pixels_as_the_screenshot_at_96_dpi(self):
        # The README's picture is the window at 96 DPI under openbox; its client area is the
        # picture less the frame, which the window manager draws.
        with VirtualDisplay(dpi=96, window_manager=True) as display:
            process = display.start(PROGRAM)
            window = display.find_window(MAIN_TITLE_PATTERN, process)
            picture = wait_until(lambda: self.whole_notes(display, window, 96), START_TIMEOUT,
                                 "the eight lines of notes")
            reference = screen.png_picture(SCREENSHOT)
            frame_x, frame_y = find_client(reference, picture)
            saved = display.save(window, "pravelon-96-against-the-screenshot")
            self.assertIsNotNone(frame_x, "the window is not in %s (picture: %s)"
                                 % (SCREENSHOT, saved))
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


SCREENSHOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                          "docs", "screenshot-linux.png")


def find_client(reference, picture):
    """Where picture lies in reference pixel for pixel: (x, y), or (None, None)."""
    for y in range(0, reference.height - picture.height + 1):
        for x in range(0, reference.width - picture.width + 1):
            if reference.data[(y * reference.width + x) * 3:][:picture.width * 3] != \
                    picture.data[:picture.width * 3]:
                continue
            if all(reference.data[((y + r) * reference.width + x) * 3:][:picture.width * 3]
                   == picture.data[r * picture.width * 3:(r + 1) * picture.width * 3]
                   for r in range(picture.height)):
                return x, y
    return None, None


class WithoutDisplay(unittest.TestCase):
    def test_one_line_on_standard_error_and_a_failure_status(self):
        # A number no test draws for its own server, so that no server can be there.
        absent = screen.NO_SERVER_DISPLAY
        self.assertFalse(screen.accepts_clients(absent), "a server runs on :%d" % absent)
        for display in (None, ":%d" % absent):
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


def box_painted(display, window, dpi=96):
    picture = display.capture(window)
    return picture if picture.dark_rows(box_text_area(picture, dpi)) else None


def sign_width(picture, dpi):
    """How wide the sign's drawing is: the columns of the sign's area that are not all the
    box's grey."""
    x0, y0, width, height = box_sign_area(picture, dpi)
    columns = [x for x in range(x0, x0 + width)
               if any(picture.at(x, y) != (192, 192, 192) for y in range(y0, y0 + height))]
    return max(columns) - min(columns) + 1 if columns else 0


class ErrorMessageBox(unittest.TestCase):
    """The error routine's box, shown for real: its title, its lines, its one button."""

    def start(self, display):
        process = display.start(ERRORBOX)
        window = display.find_window("^VARELO$", process)
        return process, window

    def test_title_and_lines(self):
        # At 96 DPI and at twice that: the box, its sign and its button scale alike.
        for dpi in (96, 192):
            with self.subTest(dpi=dpi), \
                    VirtualDisplay(dpi=dpi, window_manager=True) as display:
                process, window = self.start(display)
                properties = display.run(["xprop", "-id", window])
                self.assertIn('WM_NAME(STRING) = "VARELO"', properties)
                self.assertIn('_NET_WM_NAME(UTF8_STRING) = "VARELO"', properties)
                self.assertIn("_NET_WM_WINDOW_TYPE_DIALOG", properties)

                # The box is mapped before it is painted: wait for its text to show.
                picture = wait_until(lambda: box_painted(display, window, dpi), START_TIMEOUT,
                                     "the box to be painted")
                saved = display.save(window, "pravelon-varelo-%d" % dpi)
                # The text's two lines beside the sign, above the button and its margins.
                lines = text_lines(picture.dark_rows(box_text_area(picture, dpi)),
                                   gap=window_look.scaled(2, dpi))
                self.assertEqual(len(lines), 2, "%s (picture: %s)" % (lines, saved))
                # The sign: yellow-ish pixels at the left, 32 pixels at 96 DPI scaled.
                sign = box_sign_area(picture, dpi)
                warm = [(x, y) for x, y, (r, g, b) in picture.region(sign) if r > 180 and b < 100]
                self.assertGreater(len(warm), 20 * (dpi // 96) ** 2, saved)
                icon = window_look.scaled(32, dpi)
                self.assertGreaterEqual(sign_width(picture, dpi), icon * 3 // 4, saved)
                self.assertLessEqual(sign_width(picture, dpi), icon, saved)

                self.assertTrue(still_running(process), "the box did not wait")
                display.xdotool("key", "Return")
                self.assertEqual(ended(process), 1)

def focused_window(display):
    return display.run(["xdotool", "getwindowfocus"], check=False).strip()


NO_FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "no_fonts.conf")


class WithoutFonts(unittest.TestCase):
    """A system without any font (an empty font configuration): no window and no box can be
    drawn, so the boxes are written to standard error, and the program ends with its status."""

    def test_the_boxes_go_to_standard_error(self):
        cases = [
            ("the window cannot be made", PROGRAM, {}, 1,
             ["VARELO:  ERRORE 7/0: ", "\nRegistrare la situazione e CHIAMARE L'ASSISTENZA!\n"]),
            ("an unlisted error in the critical phase", ERRORBOX, {}, 1,
             ["VARELO:  ERRORE 52/0: ", "\nRegistrare la situazione e CHIAMARE L'ASSISTENZA!\n"]),
            ("an error that no handler takes", ERRORBOX,
             {"PRAVELON_ERRORBOX_SCENARIO": "errore_non_gestito"}, 2,
             ["Pravelon: Errore di run-time '5':\n\n"]),
        ]
        for name, program, env, status, parts in cases:
            with self.subTest(name), VirtualDisplay() as display:
                env = dict(env, FONTCONFIG_FILE=NO_FONTS)
                process = display.start(program, env)
                self.assertEqual(ended(process), status)
                text = process.stderr.read().decode()
                for part in parts:
                    self.assertIn(part, text)
                self.assertEqual(process.stdout.read(), b"")


def main():
    global PROGRAM, ERRORBOX
    PROGRAM, ERRORBOX, argv = screen.program_arguments()
    unittest.main(argv=argv, verbosity=2)


if __name__ == "__main__":
    main()
