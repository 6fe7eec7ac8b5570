#!/usr/bin/env python3
"""The Wayland window as users of GNOME and KDE meet it: the real program under headless
GNOME Shell (gnome_shell.py) and, where it applies, beside a GTK 3 window of the same texts.

    desktops_test.py --program PATH --errorbox PATH [--system-python PATH] [unittest arguments]
"""

import argparse
import functools
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "support"))
sys.path.insert(0, HERE)
import screen  # noqa: E402
import window_look  # noqa: E402
from compositors import END_TIMEOUT, START_TIMEOUT, libdecor_leaks  # noqa: E402
from gnome_shell import GnomeShell  # noqa: E402
from main_window import MAIN_TITLE  # noqa: E402
from screen import wait_until  # noqa: E402

PROGRAM = None
ERRORBOX = None
SYSTEM_PYTHON = None
MODAL_DIALOG = 4  # Meta.WindowType

ended = functools.partial(screen.ended, timeout=END_TIMEOUT)


def pictures_folder():
    return os.environ.get("PRAVELON_WINDOW_TEST_PICTURES", tempfile.gettempdir())


def centre(rect):
    x, y, width, height = rect
    return (x + width / 2, y + height / 2)


class BoxOverItsWindowOnGnome(unittest.TestCase):
    """The "VARELO" box is a modal dialog of the main window under GNOME Shell (gtk_shell1's
    set_modal beside the xdg-shell parent), placed over it, at scales 1 and 2; closed, the
    window is active again and shows the notes."""

    def test_the_box_over_the_window(self):
        for scale in (1, 2):
            with self.subTest(scale=scale), \
                    GnomeShell(scale=scale, size=(1280 * scale, 1024 * scale)) as shell:
                process = shell.start(ERRORBOX, {"PRAVELON_ERRORBOX_SCENARIO":
                                                 "prima_attivazione"})
                window = shell.find_window(MAIN_TITLE, process)
                box = shell.find_window("VARELO", process)
                wait_until(lambda: shell.window("VARELO")["focused"], START_TIMEOUT,
                           "the box to take the focus")
                box, window = shell.window("VARELO"), shell.window(MAIN_TITLE)
                saved = shell.screenshot_png(os.path.join(
                    pictures_folder(), "pravelon-gnome-%d-box.png" % scale))
                self.assertEqual(box["type"], MODAL_DIALOG, "%s (%s)" % (box, saved))
                self.assertEqual(box["parent"], MAIN_TITLE, saved)
                bx, wx = centre(box["frame"])[0], centre(window["frame"])[0]
                # Over the window: its centre on the window's, within a pixel or two.
                self.assertLessEqual(abs(bx - wx), 2, "%s over %s (%s)" % (box, window, saved))
                x, y, width, height = window["frame"]
                self.assertTrue(x < box["frame"][0] and y < box["frame"][1] and
                                box["frame"][0] + box["frame"][2] < x + width, saved)
                shell.key("Return")
                wait_until(lambda: shell.window("VARELO") is None and
                           shell.window(MAIN_TITLE)["focused"], START_TIMEOUT,
                           "the window active again")
                x, y, width, height = shell.window(MAIN_TITLE)["buffer"]
                dpi = 96 * scale

                def notes():
                    picture = shell.capture((x, y, width, height))
                    return picture if len(window_look.notes_lines(picture, dpi)) == 8 else None
                try:
                    wait_until(notes, START_TIMEOUT, "the notes after the box")
                except AssertionError:
                    raise AssertionError("no notes after the box (%s)" % shell.screenshot_png(
                        os.path.join(pictures_folder(), "failed-gnome-%d.png" % scale)))
                shell.screenshot_png(os.path.join(pictures_folder(),
                                                  "pravelon-gnome-%d.png" % scale))
                shell.key("Return")
                status = ended(process)
                self.assertEqual(status, 0, process.stderr.read().decode(errors="replace"))


class OrcaOnGnome(unittest.TestCase):
    """Orca running before the program, as from a GNOME login: the window is told once the
    program has joined the accessibility bus (its activation, the focused button), and the
    button's Return ends the program."""

    def test_with_orca_already_running(self):
        from orca_session import WaylandOrcaSession
        with GnomeShell(xwayland=True) as shell, WaylandOrcaSession(shell, START_TIMEOUT) as orca:
            start = orca.mark()
            process = orca.start([PROGRAM], libdecor_leaks())
            orca.wait_for_speech(lambda said: any("push button" in u for u in said), start,
                                 "the focused button once the window appears")
            said = orca.settle(start)
            sys.stdout.write("Orca said: %r\n" % said)
            self.assertTrue(any(MAIN_TITLE in u for u in said), said)
            self.assertIn("Esci push button.", said)
            shell.key("Return")
            self.assertEqual(ended(process), 0, shell.output(process.log))


def main():
    global PROGRAM, ERRORBOX, SYSTEM_PYTHON
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--errorbox", required=True)
    parser.add_argument("--system-python")
    known, rest = parser.parse_known_args()
    SYSTEM_PYTHON = known.system_python
    PROGRAM, ERRORBOX = (os.path.abspath(p) for p in (known.program, known.errorbox))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
