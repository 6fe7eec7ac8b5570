"""What the tests of the shipped program share: the installed program started on a virtual
display of the window tests, seen with its notes and ended through its button."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "support"))
sys.path.insert(0, os.path.join(HERE, os.pardir, "window"))
import window_test  # noqa: E402
from commands import run  # noqa: E402,F401
import window_look  # noqa: E402
from main_window import MAIN_TITLE_PATTERN  # noqa: E402
from screen import wait_until  # noqa: E402

VirtualDisplay = window_test.VirtualDisplay


def shows_its_notes_and_ends_through_its_button(display, program, picture):
    """Starts `program` on `display`, waits for the window with its eight lines of notes, clicks
    the button and returns the program's exit status; the window's picture is kept as `picture`."""
    process = display.start(program)
    window = display.find_window(MAIN_TITLE_PATTERN, process)

    def all_notes():
        picture = window_test.notes_shown(display, window, 96)
        return picture if picture and len(window_look.notes_lines(picture, 96)) == 8 else None

    wait_until(all_notes, window_test.START_TIMEOUT, "the window's eight lines of notes")
    display.save(window, picture)
    x, y = window_look.button_centre()
    display.xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")
    return window_test.ended(process)
