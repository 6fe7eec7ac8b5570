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
