#!/usr/bin/env python3
"""Window tests of the real Linux program under a virtual display.

Each test starts its own Xvfb (on a display number drawn at random), with or without the
openbox window manager, runs `pravelon` (or `pravelon_errorbox`), looks at the window through
xwininfo, xprop and xwd screenshots, drives it with xdotool and checks how the process ends.

    window_test.py --program PATH --errorbox PATH [unittest arguments, e.g. a test name]
"""

import functools
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import screen  # noqa: E402
from main_window import BUTTON, MAIN_TITLE, MAIN_TITLE_PATTERN  # noqa: E402
import window_look  # noqa: E402
from window_look import button_centre, focus_mark  # noqa: E402
from screen import pixel_rect, pixels, text_lines, wait_until  # noqa: E402

PROGRAM = None
ERRORBOX = None

# Limits against hangs only; nothing here measures speed.
START_TIMEOUT = 30.0
END_TIMEOUT = 15.0

ended = functools.partial(screen.ended, timeout=END_TIMEOUT)
still_running = functools.partial(screen.still_running, seconds=0.7)


class VirtualDisplay(screen.VirtualDisplay):
    """Xvfb on a free display number, optionally with openbox, and the Linux programs on it."""

    start_timeout = START_TIMEOUT
    end_timeout = END_TIMEOUT

    def __enter__(self):
        screen.require_tools(screen.DISPLAY_TOOLS, "scripts/linux-packages.txt")
        return super().__enter__()

    def environment(self, base):
        env = super().environment(base)
        # The program's DPI comes from the screen unless a test sets it.
        env.pop("PRAVELON_DPI", None)
        return env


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


class MainWindowInput(unittest.TestCase):
    """The button by mouse and keyboard, and the frame's close: each ends with status 0."""

    def start(self, display):
        process = display.start(PROGRAM)
        window = display.find_window(MAIN_TITLE_PATTERN, process)
        wait_until(lambda: notes_shown(display, window, 96), START_TIMEOUT, "the notes")
        return process, window

    def test_click_on_the_button(self):
        for window_manager in (False, True):
            with self.subTest(window_manager=window_manager), \
                    VirtualDisplay(window_manager=window_manager) as display:
                process, window = self.start(display)
                x, y = button_centre()
                display.xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")
                self.assertEqual(ended(process), 0)

    def test_press_on_the_button_released_elsewhere_does_nothing(self):
        with VirtualDisplay() as display:
            process, window = self.start(display)
            # Held, the button looks pressed (its face moves); let go, it looks as before.
            face = pixel_rect(BUTTON, 96)
            before = list(display.capture(window).region(face))
            looks = lambda: list(display.capture(window).region(face))
            x, y = button_centre()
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


def box_text_area(picture, dpi=96):
    """Where a message box's text is: right of its sign, above its button and margins."""
    return (picture.width // 8, 0, picture.width, picture.height - window_look.scaled(50, dpi))


def box_sign_area(picture, dpi=96):
    return (0, 0, picture.width // 8, picture.height - window_look.scaled(50, dpi))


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


def focused_window(display):
    return display.run(["xdotool", "getwindowfocus"], check=False).strip()


def start_with_the_box_focused(display):
    """The start-up whose step 51 fails once, returned once the error routine's box holds the
    focus over the shown window: the program's process and the window."""
    process = display.start(ERRORBOX, {"PRAVELON_ERRORBOX_SCENARIO": "prima_attivazione"})
    box = display.find_window("^VARELO$", process)
    window = display.find_window(MAIN_TITLE_PATTERN, process)
    wait_until(lambda: focused_window(display) == box, START_TIMEOUT, "the box to take the focus")
    return process, window


class FirstActivationAfterABox(unittest.TestCase):
    """Step 51, just after the window is shown, fails once with an error that the error routine
    reports and repeats: its box holds the focus when the window would first be activated.
    Closed, it gives the focus back to the window, which is an activation: the notes appear."""

    def test_the_notes_appear_when_the_box_gives_the_focus_back(self):
        for window_manager in (False, True):
            with self.subTest(window_manager=window_manager), \
                    VirtualDisplay(window_manager=window_manager) as display:
                process, window = start_with_the_box_focused(display)
                # The window has lost the focus to the box: no focus mark on its button.
                wait_until(lambda: focus_mark(display.capture(window)) == 0, START_TIMEOUT,
                           "the focus mark to go while the box is up")
                display.xdotool("key", "Return")
                wait_until(lambda: focused_window(display) == window, START_TIMEOUT,
                           "the window to get the focus back")

                def notes_and_focus_mark():
                    picture = notes_shown(display, window, 96)
                    whole = picture and len(window_look.notes_lines(picture, 96)) == 8
                    return picture if whole and focus_mark(picture) > 20 else None

                wait_until(notes_and_focus_mark, START_TIMEOUT,
                           "the eight lines of notes and the focus mark")
                display.save(window, "pravelon-after-the-box-wm%d" % window_manager)
                # Start-up went on: the window stays, and its button ends the program.
                self.assertTrue(still_running(process), "the program ended after the box")
                display.xdotool("key", "Return")
                self.assertEqual(ended(process), 0)


    def test_enter_held_down_answers_the_box_and_its_repeats_click_nothing(self):
        # The key is still down as the window gets the focus back: its auto-repeat is no new
        # press, and the window's button does not end the program.
        for window_manager in (False, True):
            with self.subTest(window_manager=window_manager), \
                    VirtualDisplay(window_manager=window_manager) as display:
                process, window = start_with_the_box_focused(display)
                display.xdotool("keydown", "Return")
                wait_until(lambda: focused_window(display) == window, START_TIMEOUT,
                           "the window to get the focus back")
                wait_until(lambda: notes_shown(display, window, 96), START_TIMEOUT, "the notes")
                self.assertTrue(still_running(process), "the held key clicked the window's button")
                display.xdotool("keyup", "Return")
                self.assertTrue(still_running(process), "the key's release clicked the button")
                display.xdotool("key", "Return")
                self.assertEqual(ended(process), 0)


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


class UnhandledErrorReport(unittest.TestCase):
    """The report of an error that no handler takes: a box of its own with the stop sign."""

    def test_stop_sign_and_the_end(self):
        with VirtualDisplay() as display:
            process = display.start(ERRORBOX, {"PRAVELON_ERRORBOX_SCENARIO": "errore_non_gestito"})
            window = display.find_window("^Pravelon$", process)

            picture = wait_until(lambda: box_painted(display, window), START_TIMEOUT,
                                 "the box to be painted")
            saved = display.save(window, "pravelon-report")
            # The sign at the left: red, with a white cross, and nothing of the exclamation's
            # yellow.
            colours = [c for _, _, c in picture.region(box_sign_area(picture))]
            red = sum(1 for r, g, b in colours if r > 180 and g < 110 and b < 110)
            white = sum(1 for c in colours if c == (255, 255, 255))
            yellow = sum(1 for r, g, b in colours if r > 180 and g > 150 and b < 100)
            self.assertGreater(red, 100, saved)
            self.assertGreater(white, 20, saved)
            self.assertEqual(yellow, 0, saved)
            # Two lines of text with the report's empty line between them.
            lines = text_lines(picture.dark_rows(box_text_area(picture)))
            self.assertEqual(len(lines), 2, "%s (picture: %s)" % (lines, saved))
            height = lines[0][1] - lines[0][0] + 1
            self.assertGreater(lines[1][0] - lines[0][1], height,
                               "%s (picture: %s)" % (lines, saved))

            self.assertTrue(still_running(process), "the box did not wait")
            wait_until(lambda: focused_window(display) == window, START_TIMEOUT,
                       "the box to take the focus")
            display.xdotool("key", "Return")
            self.assertEqual(ended(process), 2)


def main():
    global PROGRAM, ERRORBOX
    PROGRAM, ERRORBOX, argv = screen.program_arguments()
    unittest.main(argv=argv, verbosity=2)


if __name__ == "__main__":
    main()
