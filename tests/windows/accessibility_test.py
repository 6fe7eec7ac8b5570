#!/usr/bin/env python3
"""A screen reader's view of the real Pravelon.exe under Wine: accessibility_client.exe starts
the program, hears its focus and name-change events, reads its client area's tree from another
process, runs the button's default action, and the program ends with status 0. Behind the error
routine's box the button is unavailable and its action refused, until the box is answered.
automation_client.exe reads the same window as UI Automation clients do, over UI Automation's
proxy for MSAA servers.

    accessibility_test.py --program Pravelon.exe --errorbox pravelon_errorbox.exe
                          --client accessibility_client.exe
                          --automation-client automation_client.exe [unittest args]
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
ERRORBOX = None
CLIENT = None
AUTOMATION_CLIENT = None

ROLES = {"window": 10, "dialog": 18, "heading": 41, "text": 41, "image": 40, "push_button": 43,
         "grouping": 20}
STATE_UNAVAILABLE = 0x1
STATE_FOCUSED = 0x4
STATE_READONLY = 0x40
STATE_FOCUSABLE = 0x100000

NODE = re.compile(r'^node (\d+) (\d+) 0x([0-9a-f]+) (-?\d+) (-?\d+) (\d+) (\d+) "((?:[^"\\]|\\.)*)" '
                  r'"((?:[^"\\]|\\.)*)" (\d+) (\d+)$')


def unquoted(text):
    return re.sub(r"\\(.)", lambda m: {"r": "\r", "n": "\n"}.get(m.group(1), m.group(1)), text)


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_client(env, *arguments, client=None):
    """The client's lines, once it ended well; its stderr in the failure where it did not."""
    run = subprocess.run(window_test.wine_command("wine", client or CLIENT, *arguments), env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = run.stdout.decode("utf-8", errors="replace")
    if run.returncode != 0:
        raise AssertionError("the client failed (%d): %s%s" % (
            run.returncode, out, run.stderr.decode(errors="replace")))
    return out.splitlines()


class ClientArea(unittest.TestCase):
    def test_read_from_another_process_and_the_default_action_ends_the_program(self):
        with window_test.WineDisplay() as display:
            lines = run_client(display.env, wine_path(PROGRAM))
        out = "\n".join(lines)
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
                self.assertEqual(int(seen.group(10)), node["labelled_by"] or 0, "labelled by")
                self.assertEqual(int(seen.group(11)), (node["label_for"] or [0])[0], "label for")
        print_tree(rows, sys.stdout)
        self.assertIn("action 0x00000000", lines)
        self.assertIn("exit 0", lines, "the program's status after the default action")


class BehindTheBox(unittest.TestCase):
    """Start-up's repaint fails once and the error routine's box asks what to do, over the
    window: until it is answered, the window's button can be neither reached nor pressed."""

    def test_the_button_is_unavailable_and_refuses_its_action_until_the_box_is_answered(self):
        with window_test.WineDisplay() as display:
            env = dict(display.env, PRAVELON_ERRORBOX_SCENARIO="prima_attivazione")
            lines = run_client(env, "--behind-box", wine_path(ERRORBOX))
        out = "\n".join(lines)
        print(out)
        self.assertIn("box 0", lines, "the window is disabled behind the box:\n" + out)
        seen = [line.split()[1] for line in lines if line.split()[0] in ("button", "action")]
        self.assertGreaterEqual(len(seen), 2, "the button read and pressed:\n" + out)
        state_behind, action_behind = int(seen[0], 16), int(seen[1], 16)
        self.assertTrue(state_behind & STATE_UNAVAILABLE, "unavailable behind the box:\n" + out)
        self.assertFalse(state_behind & STATE_FOCUSABLE, out)
        self.assertGreaterEqual(action_behind, 0x80000000, "the action refused:\n" + out)
        select = next(line.split() for line in lines if line.startswith("select "))
        self.assertGreaterEqual(int(select[1], 16), 0x80000000, "the focus refused:\n" + out)
        self.assertEqual(select[3], "elsewhere", "the box keeps the focus:\n" + out)
        self.assertIn("box closed", lines, "the program waited for the box:\n" + out)

        self.assertEqual(len(seen), 4, "the button read and pressed again:\n" + out)
        state_after, action_after = int(seen[2], 16), int(seen[3], 16)
        self.assertFalse(state_after & STATE_UNAVAILABLE, "available again:\n" + out)
        self.assertTrue(state_after & STATE_FOCUSABLE, out)
        self.assertEqual(action_after, 0, out)
        self.assertEqual(lines[-1], "exit 0", "the action after the box ends the program")
        # Told as the box came and as it went.
        self.assertGreaterEqual(lines.count("event state %d" % BUTTON_NODE), 2, out)


# UI Automation's control types for the roles, as its proxy for MSAA servers maps them.
CONTROL_TYPES = {"heading": 50020, "text": 50020, "image": 50006, "push_button": 50000,
                 "grouping": 50026}
ELEMENT = re.compile(r'^element (behind|after) (\d+) (\S+) (\S+) (\S+) (-|"(?:[^"\\]|\\.)*")$')


class ThroughUIAutomation(unittest.TestCase):
    """The window as UI Automation clients (Narrator among them) get it from a program that
    serves MSAA: elements made by UI Automation's proxy, walked in the window's reading order,
    the button not enabled behind the error routine's box and enabled once it is answered. The
    client prints how each entry point of uiautomationcore answered; a property the proxy does
    not give is not checked."""

    def test_the_elements_and_the_button_behind_the_box_and_after(self):
        with window_test.WineDisplay() as display:
            env = dict(display.env, PRAVELON_ERRORBOX_SCENARIO="prima_attivazione")
            lines = run_client(env, wine_path(ERRORBOX), client=AUTOMATION_CLIENT)
        out = "\n".join(lines)
        print(out)
        elements = {}
        for line in lines:
            found = ELEMENT.match(line)
            if found:
                elements[(found.group(1), int(found.group(2)))] = found.group(3, 4, 5, 6)
        for when in ("behind", "after"):
            seen = sorted(child for w, child in elements if w == when)
            self.assertEqual(seen, list(range(len(TREE))), "the elements %s the box:\n%s"
                             % (when, out))
            for n, node in enumerate(TREE[1:], start=1):
                control_type, _, _, name = elements[(when, n)]
                with self.subTest(when=when, node=n, control=node["control"]):
                    self.assertEqual(control_type, str(CONTROL_TYPES[node["role"]]))
                    if name != "-":
                        self.assertEqual(unquoted(name[1:-1]),
                                         expected_name(n).replace("\n", "\r\n"))
        for n in (0, BUTTON_NODE):
            self.assertEqual(elements[("behind", n)][1], "0", "not enabled behind the box:\n"
                             + out)
            self.assertEqual(elements[("after", n)][1], "1", "enabled after the box:\n" + out)
        self.assertEqual(elements[("after", BUTTON_NODE)][2], "1", "focusable after the box")
        self.assertEqual(lines[-1], "exit 0", "closed, the window ends the program")


def main():
    global PROGRAM, ERRORBOX, CLIENT, AUTOMATION_CLIENT
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--errorbox", required=True)
    parser.add_argument("--client", required=True)
    parser.add_argument("--automation-client", required=True)
    args, rest = parser.parse_known_args()
    PROGRAM, ERRORBOX, CLIENT = args.program, args.errorbox, args.client
    AUTOMATION_CLIENT = args.automation_client
    argv = sys.argv[:1] + rest
    window_test.PREFIXES = window_test.prefixes_for(PROGRAM)
    window_test.prepare_template()
    unittest.main(argv=argv, verbosity=2)


if __name__ == "__main__":
    main()
