#!/usr/bin/env python3
"""A screen reader's view of the real Pravelon.exe under Wine: accessibility_client.exe starts
the program, hears its focus and name-change events, reads its client area's tree from another
process, runs the button's default action, and the program ends with status 0.

    accessibility_test.py --program Pravelon.exe --client accessibility_client.exe [unittest args]
"""

import argparse
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import window_test  # noqa: E402
from accessibility import BUTTON_NODE, NOTES_NODE, TREE, expected_name, print_tree  # noqa: E402
from screen import pixel_rect  # noqa: E402

PROGRAM = None
CLIENT = None

ROLES = {"window": 10, "heading": 41, "text": 41, "image": 40, "push_button": 43,
         "grouping": 20}
STATE_FOCUSED = 0x4
STATE_READONLY = 0x40
STATE_FOCUSABLE = 0x100000

NODE = re.compile(r'^node (\d+) (\d+) 0x([0-9a-f]+) (-?\d+) (-?\d+) (\d+) (\d+) "((?:[^"\\]|\\.)*)" '
                  r'"((?:[^"\\]|\\.)*)"$')


def unquoted(text):
    return re.sub(r"\\(.)", lambda m: {"r": "\r", "n": "\n"}.get(m.group(1), m.group(1)), text)


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class ClientArea(unittest.TestCase):
    def test_read_from_another_process_and_the_default_action_ends_the_program(self):
        with window_test.WineDisplay() as display:
            run = subprocess.run(window_test.wine_command("wine", CLIENT, wine_path(PROGRAM)),
                                 env=display.env,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 timeout=window_test.START_TIMEOUT * 4)
            out = run.stdout.decode("utf-8", errors="replace")
            self.assertEqual(run.returncode, 0, "the client failed: %s%s"
                             % (out, run.stderr.decode(errors="replace")))
        lines = out.splitlines()
        self.assertIn("event focus %d" % BUTTON_NODE, lines, "the button's focus event")
        self.assertIn("event name %d" % NOTES_NODE, lines, "the notes' name change")
        client = next(line for line in lines if line.startswith("client ")).split()[1:]
        origin_x, origin_y = int(client[0]), int(client[1])

        nodes = {}
        for line in lines:
            found = NODE.match(line)
            if found:
                nodes[int(found.group(1))] = found
        self.assertEqual(sorted(nodes), list(range(len(TREE))), out)
        rows = []
        for n, node in enumerate(TREE):
            seen = nodes[n]
            role, state = int(seen.group(2)), int(seen.group(3), 16)
            name = unquoted(seen.group(8))
            rows.append((0 if n == 0 else 1, role, name, "state 0x%x at %s" % (
                state, seen.group(4, 5, 6, 7))))
            with self.subTest(node=n, control=node["control"]):
                self.assertEqual(role, ROLES[node["role"]])
                self.assertEqual(name, expected_name(n).replace("\n", "\r\n"))
                x, y, w, h = pixel_rect(node["visible_rect"])
                self.assertEqual(tuple(int(v) for v in seen.group(4, 5, 6, 7)),
                                 (origin_x + x, origin_y + y, w, h), "the place on the screen")
                self.assertEqual(bool(state & STATE_READONLY), node["read_only"])
                self.assertEqual(bool(state & STATE_FOCUSED), n == BUTTON_NODE)
                if node["focusable"]:
                    self.assertTrue(state & STATE_FOCUSABLE)
                self.assertEqual(unquoted(seen.group(9)), "Premi" if n == BUTTON_NODE else "")
        print_tree(rows, sys.stdout)
        self.assertIn("action 0x00000000", lines)
        self.assertIn("exit 0", lines, "the program's status after the default action")


def main():
    global PROGRAM, CLIENT
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--client", required=True)
    args, rest = parser.parse_known_args()
    PROGRAM, CLIENT = args.program, args.client
    argv = sys.argv[:1] + rest
    window_test.PREFIXES = window_test.prefixes_for(PROGRAM)
    window_test.prepare_template()
    unittest.main(argv=argv, verbosity=2)


if __name__ == "__main__":
    main()
