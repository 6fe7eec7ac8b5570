"""What a screen reader should find in the main window, on both systems: the accessible tree
in reading order from the program's own table (the `accessible` part of the layout that
`pravelon_layout` writes), and the general notes as their eight lines."""

import argparse
import sys

from main_window import LAYOUT

# The nodes in reading order: role, name, parent (position in the list), the control they stand
# for, and where they show (twips, client coordinates).
TREE = LAYOUT["accessible"]

NOTES_NODE = next(n for n, node in enumerate(TREE) if node["control"] == "ScrittaNoteGenerali")
BUTTON_NODE = next(n for n, node in enumerate(TREE) if node["role"] == "push_button")

# The general notes, one line each, as the program puts them in at activation.
NOTE_LINES = [
    " Il presente programma consente l'installazione, nel sistema operativo Windows,",
    "  di tutte le RISORSE software necessarie all'esecuzione di qualsiasi applicazione",
    "  prodotta dal KOV Group.",
    "  L'installazione, in un PC, del programma \u00abPravelon\u00bb va eseuita SOLO UNA",
    "  VOLTA e per sempre. NON installare nuovamente il programma se la sua imple-",
    "  mentazione \u00e8 avvenuta correttamente.",
    "  \u00c8 possibile, ora, uscire dal presente programma ed ultillizzare le applicazioni del ",
    "  KOV Group necessarie al proprio lavoro.",
]


def expected_name(n):
    """The name node n has once the window is active: the notes are in."""
    return "\n".join(NOTE_LINES) if n == NOTES_NODE else TREE[n]["name"]


def print_tree(rows, out):
    """The tree as a reader printed it, indented by depth: rows of (depth, role, name, more)."""
    for depth, role, name, more in rows:
        out.write("%s%s %r%s\n" % ("  " * depth, role, name, (" " + more) if more else ""))


def arguments_of_the_tests():
    """The accessibility tests' arguments: --program, --errorbox (screen.program_arguments) and
    --system-python, the Python with Debian's pyatspi, dbus and gi. Returns the program, the
    error box program, that Python and the arguments left for unittest; the window tests'
    helpers are told of the programs."""
    import screen
    import window_test
    parser = argparse.ArgumentParser()
    parser.add_argument("--system-python", required=True)
    known, rest = parser.parse_known_args()
    sys.argv = [sys.argv[0]] + rest
    program, errorbox, argv = screen.program_arguments()
    window_test.PROGRAM, window_test.ERRORBOX = program, errorbox
    return program, errorbox, known.system_python, argv


def read_to_the_end(command, env, timeout):
    """Runs a screen reader's steps (atspi_reader.py) until it is done; what it printed, as
    dictionaries. A reader that fails fails the test with what it said."""
    import json
    import subprocess
    result = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=timeout)
    said = [json.loads(line) for line in result.stdout.decode().splitlines()
            if line.startswith("{")]
    errors = [s["error"] for s in said if "error" in s]
    if result.returncode != 0 or errors:
        raise AssertionError("the reader failed (status %d): %s\n%s" % (
            result.returncode, errors, result.stderr.decode(errors="replace")))
    return said


class ReaderAlongside:
    """A screen reader's steps (atspi_reader.py) run while the test goes on: wait_for(what)
    reads what it prints until a line says `what`, and returns its value. Left, it has ended
    with status 0, or the test fails with what it said."""

    def __init__(self, command, env, timeout):
        self.command, self.env, self.timeout = command, env, timeout
        self.said = []

    def __enter__(self):
        import subprocess
        import tempfile
        self.errors = tempfile.TemporaryFile(prefix="pravelon-reader-")
        self.process = subprocess.Popen(self.command, env=self.env, stdout=subprocess.PIPE,
                                        stderr=self.errors)
        return self

    def failure(self, what):
        self.errors.seek(0)
        return AssertionError("the reader %s (status %s): %s\n%s" % (
            what, self.process.poll(), self.said, self.errors.read().decode(errors="replace")))

    def wait_for(self, what, unless=None):
        """What the reader says of `what`, once it says it; `unless` (a function) says why the
        test need not wait any longer, if it can, and fails it."""
        import json
        import select
        while True:
            if unless is not None:
                while not select.select([self.process.stdout], [], [], 0.1)[0]:
                    reason = unless()
                    if reason:
                        raise self.failure("was still waiting for %s: %s" % (what, reason))
            line = self.process.stdout.readline()
            if not line:
                self.process.wait(self.timeout)
                raise self.failure("ended before it said %s" % what)
            if line.startswith(b"{"):
                said = json.loads(line)
                self.said.append(said)
                if "error" in said:
                    raise self.failure("failed")
                if what in said:
                    return said[what]

    def __exit__(self, *exc):
        try:
            if exc[0] is not None:
                return False  # the test has failed already: the reader is ended below
            if self.process.wait(self.timeout) != 0:
                raise self.failure("failed")
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            self.process.stdout.close()
            self.errors.close()
        return False
