#!/usr/bin/env python3
"""Orca, Debian's screen reader, reads the real program as a blind user meets it, beside a GTK 3
window of the same texts (accessibility_gtk_window.py): what the window says when it appears,
Orca's own keys (tab echo, where-am-I, reading the whole window, flat review), the box, and the
button's keys, which Orca lets pass, still ending the program with 0. Each test has its own
display and its own Orca session (orca_session.py); the speech is Orca's debug log.

    accessibility_orca_test.py --program PATH --errorbox PATH --system-python /usr/bin/python3
        [unittest arguments]
"""

import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "support"))
import orca_session  # noqa: E402
import window_test  # noqa: E402
from accessibility import NOTE_LINES, TREE, arguments_of_the_tests  # noqa: E402

PROGRAM = None
ERRORBOX = None
SYSTEM_PYTHON = None
GTK_WINDOW = os.path.join(HERE, "accessibility_gtk_window.py")

# Against hangs only.
TIMEOUT = 60.0

TITLE = TREE[0]["name"]
MOTTO = next(n["name"] for n in TREE if n["control"] == "Label10")
# A note line as Orca says it: its blanks as they stand, the line's end cut off.
NOTES = [line.strip() for line in NOTE_LINES]


def heard(utterances, text):
    return sum(u.count(text) for u in utterances)


class Reader:
    """One window read with Orca, step by step; the transcript of each step is kept."""

    def __init__(self, test, orca, display, process):
        self.test, self.orca, self.display, self.process = test, orca, display, process
        self.transcript = []

    def appear(self):
        start = self.orca.mark()
        self.orca.wait_for_speech(lambda said: heard(said, "push button"), start,
                                  "the focused button once the window appears")
        return self.step("the window appears", start)

    def keys(self, what, *keys):
        start = self.orca.mark()
        self.display.xdotool("key", *keys)
        return self.step(what, start)

    def step(self, what, start):
        said = self.orca.settle(start)
        self.transcript.append((what, said))
        self.test.assertIsNone(self.process.poll(), "the window ended after: " + what)
        return said

    def write(self, name):
        sys.stdout.write("%s:\n" % name)
        for what, said in self.transcript:
            sys.stdout.write("  %s: %r\n" % (what, said))


class OrcaReadsTheWindow(unittest.TestCase):
    def read_window(self, start_window):
        """Every step a user takes, for the window that start_window(orca) starts."""
        # With a window manager, which gives the toolkit's window the focus.
        with window_test.VirtualDisplay(window_manager=True) as display, \
                orca_session.OrcaSession(display, TIMEOUT) as orca:
            process = start_window(orca)
            reader = Reader(self, orca, display, process)
            appeared = reader.appear()
            # The dialog is read as it appears, its notes once.
            self.assertIn(TITLE + " dialog", " ".join(appeared))
            for line in NOTES:
                self.assertEqual(heard(appeared, line), 1, (line, appeared))
            self.assertIn("Esci push button.", appeared)
            # Orca hears the keys: its echo of Tab, and where-am-I, which the window never gets.
            self.assertIn("tab", " ".join(reader.keys("Tab", "Tab")))
            self.assertIn("Esci push button.", reader.keys("where am I", "KP_Enter"))
            # The whole window by flat review (the second KP_Add in a row).
            whole = " ".join(reader.keys("read the window", "KP_Add", "KP_Add"))
            for text in ["KOV Group", MOTTO, "Assistenza", "E-MAIL:", "supporto@kov.it",
                         "Note generali", "Esci"] + NOTES:
                self.assertIn(text, whole)
            # Flat review, line by line: from the bottom up to the top, every note line.
            reviewed = reader.keys("review the current line", "KP_Up")
            for _ in range(len(NOTES) + 4):
                reviewed += reader.keys("review the line above", "KP_Home")
            for line in NOTES:
                self.assertGreater(heard(reviewed, line), 0, (line, reviewed))
            self.assertGreater(len(reader.keys("review the line below", "KP_Page_Up")), 0)
            display.xdotool("key", "Return")
            self.assertEqual(window_test.ended(process), 0, "Return on the button")
            return reader

    def test_the_program(self):
        self.read_window(lambda orca: orca.start([PROGRAM])).write("this program")

    def test_a_gtk_window_of_the_same_texts(self):
        """The same steps in a toolkit's window: what the program is held against."""
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as notes:
            notes.write("\n".join(NOTE_LINES))
        try:
            self.read_window(lambda orca: orca.start(
                [SYSTEM_PYTHON, GTK_WINDOW, os.environ["PRAVELON_LAYOUT"], notes.name])).write(
                    "GTK 3")
        finally:
            os.unlink(notes.name)


class OrcaAndTheButtonsKeys(unittest.TestCase):
    def test_space_and_return_end_the_program_with_0(self):
        for key in ("space", "Return"):
            with self.subTest(key=key), window_test.VirtualDisplay() as display, \
                    orca_session.OrcaSession(display, TIMEOUT) as orca:
                process = orca.start([PROGRAM])
                orca.wait_for_speech(lambda said: heard(said, "Esci push button."), 0,
                                     "the button")
                display.xdotool("key", key)
                self.assertEqual(window_test.ended(process), 0)

    def test_the_box_then_the_notes_once(self):
        with window_test.VirtualDisplay(window_manager=True) as display, \
                orca_session.OrcaSession(display, TIMEOUT) as orca:
            process = orca.start([ERRORBOX], {"PRAVELON_ERRORBOX_SCENARIO": "prima_attivazione"})
            said = orca.wait_for_speech(lambda said: heard(said, "OK push button."), 0,
                                        "the box's button")
            box = " ".join(said)
            self.assertIn("VARELO", box)
            self.assertIn("alert", box)
            self.assertIn("ERRORE", box)
            self.assertEqual(heard(said, NOTES[0]), 0, "no notes while the box is up")
            start = orca.mark()
            display.xdotool("key", "Return")  # OK
            after = orca.wait_for_speech(lambda said: heard(said, NOTES[-1]), start, "the notes")
            after = orca.settle(start)
            for line in NOTES:
                self.assertEqual(heard(after, line), 1, (line, after))
            sys.stdout.write("the box: %r\nafter OK: %r\n" % (said, after))
            display.xdotool("key", "Return")
            self.assertEqual(window_test.ended(process), 0)


def main():
    global PROGRAM, ERRORBOX, SYSTEM_PYTHON
    PROGRAM, ERRORBOX, SYSTEM_PYTHON, argv = arguments_of_the_tests()
    unittest.main(argv=argv, verbosity=2)


if __name__ == "__main__":
    main()
