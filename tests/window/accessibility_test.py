#!/usr/bin/env python3
"""What a screen reader finds of the real Linux program: on a session bus of its own (the test
runs under dbus-run-session), the accessibility bus's launcher of at-spi2-core, Xvfb and the
program; the reader is atspi_reader.py, run by the system's Python with pyatspi. Without any bus
the program runs as it always has and never loads D-Bus.

    dbus-run-session -- accessibility_test.py --program PATH --errorbox PATH
        --system-python /usr/bin/python3 [unittest arguments]
"""

import os
import signal
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "support"))
import window_cases  # noqa: E402
import window_test  # noqa: E402
from accessibility import (BUTTON_NODE, NOTE_LINES, NOTES_NODE, TREE, ReaderAlongside,  # noqa: E402
                           expected_name, print_tree, read_to_the_end, arguments_of_the_tests)
from main_window import MAIN_TITLE_PATTERN  # noqa: E402
from screen import pixel_rect, wait_until  # noqa: E402

PROGRAM = None
ERRORBOX = None
SYSTEM_PYTHON = None
READER = os.path.join(HERE, "atspi_reader.py")
FAKE_BUS = os.path.join(HERE, "accessibility_fake_bus.py")
FLOOD = os.path.join(HERE, "accessibility_flood.py")
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

START_TIMEOUT = window_test.START_TIMEOUT
# Against hangs only.
READER_TIMEOUT = 240

ROLES = {"window": "frame", "dialog": "dialog", "heading": "heading", "text": "label", "image": "image",
         "push_button": "push button", "grouping": "panel"}


class BusDisplay(window_test.VirtualDisplay):
    """A virtual display with the accessibility bus of the session's bus, launched on it."""

    def environment(self, base):
        env = super().environment(base)
        # The launcher's socket and the registry's files in the display's scratch folder.
        env["XDG_RUNTIME_DIR"] = self.scratch
        return env

    def start_accessibility_bus(self):
        self.start_launcher()

    def start_launcher(self):
        log = self.log_file("at-spi-bus-launcher")
        launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"], env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=log)
        launcher.log = log
        self.processes.append(launcher)

        def bus_there():
            self.alive(launcher, "at-spi-bus-launcher")
            return "AT_SPI_BUS(STRING)" in self.run(["xprop", "-root", "AT_SPI_BUS"], check=False)

        wait_until(bus_there, START_TIMEOUT, "the accessibility bus's address on the root window")

    def bus_daemon(self):
        """The accessibility bus's daemon: the launcher's dbus-daemon child."""
        launcher = self.processes[-1].pid if self.processes else None

        def found():
            for entry in os.listdir("/proc"):
                if not entry.isdigit():
                    continue
                try:
                    with open("/proc/%s/stat" % entry) as stat:
                        fields = stat.read().rsplit(")", 1)[1].split()
                    with open("/proc/%s/comm" % entry) as comm:
                        name = comm.read().strip()
                except OSError:
                    continue
                if int(fields[1]) == launcher and name == "dbus-daemon":
                    return int(entry)
            return None
        return wait_until(found, START_TIMEOUT, "the accessibility bus's dbus-daemon")

    def read(self, application, *steps):
        """Runs the reader until it is done; returns what it printed, as dictionaries."""
        return read_to_the_end([SYSTEM_PYTHON, READER, application] + list(steps), self.env,
                               READER_TIMEOUT)

    def reader(self, application, *steps):
        """The reader run alongside the test (ReaderAlongside)."""
        return ReaderAlongside([SYSTEM_PYTHON, READER, application] + list(steps), self.env,
                               READER_TIMEOUT)


class ScreenReaderDriver(window_test.XDriver):
    session = BusDisplay


class ScreenReaderBehaviour(window_cases.ScreenReaderCases, unittest.TestCase):
    """The screen reader's window cases (tests/support/window_cases.py) on X."""

    driver = ScreenReaderDriver

    def setUp(self):
        require_session_bus(self)


def require_session_bus(test):
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        test.fail("no session bus: the test runs under dbus-run-session")
    for tool in (LAUNCHER, SYSTEM_PYTHON):
        if not os.path.exists(tool):
            test.fail("%s is missing (scripts/linux-packages.txt)" % tool)


def registry_running(env):
    """Whether the session bus has an accessibility bus whose registry runs: the program has
    started both where it asked for the bus (the registry, at its first call), and a reader
    started now finds it."""
    def call(bus, *arguments):
        return subprocess.run(["dbus-send", bus, "--print-reply", "--reply-timeout=2000"] +
                              list(arguments),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env).stdout
    owned = call("--session", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus")
    if b"boolean true" not in owned:
        return False
    reply = call("--session", "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress")
    address = reply.decode().rpartition('string "')[2].rstrip().rstrip('"')
    return address != "" and b"boolean true" in call(
        "--bus=" + address, "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.atspi.Registry")


def events(said):
    return [s["event"] for s in said if "event" in s]


class WithAScreenReader(unittest.TestCase):
    def check_tree(self, tree):
        frames = [n for n in tree if n["depth"] == 0]
        self.assertEqual(len(frames), 1, "one window")
        rows = []
        self.assertEqual(len(tree), len(TREE), [n["name"] for n in tree])
        for n, (seen, want) in enumerate(zip(tree, TREE)):
            depth = 0 if want["parent"] is None else 1 + (TREE[want["parent"]]["parent"] is not None)
            rows.append((seen["depth"], seen["role"], seen["name"], " ".join(seen["states"])))
            with self.subTest(node=n, control=want["control"]):
                self.assertEqual(seen["depth"], depth)
                self.assertEqual(seen["role"], ROLES[want["role"]])
                name = expected_name(n)
                self.assertEqual(seen["name"], name)
                if want["role"] in ("heading", "text"):
                    self.assertEqual(seen["text"], name)
                self.assertEqual(seen["extents"], list(pixel_rect(want["visible_rect"])))
                states = set(seen["states"])
                self.assertTrue({"enabled", "showing", "visible"} <= states, states)
                self.assertEqual("read only" in states, want["read_only"])
                self.assertEqual("focusable" in states, want["focusable"])
                self.assertEqual("focused" in states, n == BUTTON_NODE)
                self.assertEqual(seen.get("actions"), ["click"] if n == BUTTON_NODE else None)
                level = ["level:%d" % want["level"]] if want["level"] else []
                self.assertEqual([a for a in seen.get("attributes", []) if a.startswith("level:")],
                                 level)
                relations = {}
                if want["labelled_by"] is not None:
                    relations["labelled by"] = [expected_name(want["labelled_by"])]
                if want["label_for"]:
                    relations["label for"] = [expected_name(t) for t in want["label_for"]]
                self.assertEqual(seen.get("relations", {}), relations)
        self.assertIn("active", tree[0]["states"])
        self.assertEqual(tree[NOTES_NODE]["text"].split("\n"), NOTE_LINES)
        print_tree(rows, sys.stdout)

    def test_the_tree_focus_bad_calls_and_click(self):
        require_session_bus(self)
        with BusDisplay() as display:
            display.start_launcher()
            process = display.start(PROGRAM)
            said = display.read("pravelon", "tree", "refocus", "bad-input", "click")
            self.assertEqual(window_test.ended(process), 0, "the status after \"click\"")
        self.check_tree(next(s["tree"] for s in said if "tree" in s))
        heard = events(said)
        kinds = [(e["type"], e["role"]) for e in heard]
        for kind in [("window:deactivate", "dialog"), ("window:activate", "dialog"),
                     ("object:state-changed:focused", "push button"), ("focus:", "push button")]:
            self.assertIn(kind, kinds)
        answers = {s["bad_input"]: s.get("error_name", s.get("answer")) for s in said
                   if "bad_input" in s}
        errors = "org.freedesktop.DBus.Error."
        self.assertEqual(answers, {
            "no such object": errors + "UnknownObject",
            "a node past the last": errors + "UnknownObject",
            "a wrong signature": errors + "InvalidArgs",
            "no such method": errors + "UnknownMethod",
            "no such interface": errors + "UnknownMethod",
            "an action on a text": errors + "UnknownMethod",
            "no such property": errors + "UnknownProperty",
            "a child out of range": answers.get("a child out of range"),
            "an unknown coordinate type": errors + "InvalidArgs",
            "no such method of Properties": errors + "UnknownMethod",
            "no such method of Action": errors + "UnknownMethod",
            "introspection": answers.get("introspection"),
        })
        # What busctl and the bus's browsers read: the button's interfaces and its action.
        introspected = answers["introspection"]
        for part in ('<interface name="org.a11y.atspi.Action">', '<method name="DoAction">',
                     '<interface name="org.a11y.atspi.Component">',
                     '<interface name="org.freedesktop.DBus.Introspectable">'):
            self.assertIn(part, introspected)
        self.assertNotIn("org.a11y.atspi.Text", introspected)
        self.assertIn("/org/a11y/atspi/null", answers["a child out of range"])
        self.assertIn({"still_answering": 16}, said, "the program answered after the bad calls")

    def test_a_screen_reader_that_starts_after_the_program(self):
        # No accessibility bus at the program's start. Where the program has the session bus,
        # its question starts the bus; where it has none, the bus comes later through the root
        # window's property, set by a launcher started then.
        require_session_bus(self)
        # The second case last: the bus it starts stays for the rest of the session.
        for session_bus in (False, True):
            with self.subTest(session_bus=session_bus), BusDisplay() as display:
                env = {} if session_bus else {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent"}
                process = display.start(PROGRAM, env)
                window = display.find_window(MAIN_TITLE_PATTERN, process)
                wait_until(lambda: window_test.notes_shown(display, window, 96), START_TIMEOUT,
                           "the notes")
                if session_bus:
                    wait_until(lambda: registry_running(display.env), START_TIMEOUT,
                               "the accessibility bus the program asked for")
                else:
                    display.start_launcher()
                said = display.read("pravelon", "tree", "text", "click")
                self.assertEqual(window_test.ended(process), 0)
            self.check_tree(next(s["tree"] for s in said if "tree" in s))
            self.check_text(next(s["text"] for s in said if "text" in s))

    def check_text(self, text):
        """The notes read line by line as they are drawn, each line where it shows."""
        box = text["component"]
        self.assertEqual([line["text"].rstrip("\n") for line in text["lines"]], NOTE_LINES)
        tops = [line["extents"][1] for line in text["lines"]]
        self.assertEqual(tops, sorted(set(tops)), "one line under the other")
        for line in text["lines"]:
            x, y, width, height = line["extents"]
            self.assertTrue(box[0] <= x and x + width <= box[0] + box[2] and box[1] <= y
                            and y + height <= box[1] + box[3], (line, box))
            self.assertGreater(width, 0)
        self.assertEqual(text["offset_at_middle"], 1)
        first, screen = text["first_character"], text["screen_character"]
        self.assertEqual(first[2:], screen[2:], "the same box in either coordinates")
        self.assertEqual(text["words"], ["Il ", "presente "])
        self.assertEqual(text["string_at_5"], ["presente", 4, 12])
        self.check_motto(text["motto"])

    def check_motto(self, motto):
        """The motto, drawn in eight labels, read in its four rows, each where it is drawn: the
        point in a row's middle finds the motto and a character of that row."""
        self.assertEqual([line["text"] for line in motto["lines"]],
                         ["Gruppo per lo sviluppo di ", "Know-how e tecnologia, ",
                          "Organizzazione e metodo, ", "Valore e qualità del servizio"])
        box = motto["component"]
        tops = [line["extents"][1] for line in motto["lines"]]
        self.assertEqual(tops, sorted(set(tops)), "one row under the other")
        for line in motto["lines"]:
            x, y, width, height = line["extents"]
            self.assertTrue(box[0] <= x and x + width <= box[0] + box[2] and box[1] <= y
                            and y + height <= box[1] + box[3], (line, box))
            self.assertGreater(width, 100, line)
            self.assertEqual(line["found_at_middle"], motto["name"], line)
            self.assertTrue(line["start"] <= line["offset_at_middle"] < line["end"], line)

    def test_the_box_as_an_alert_over_the_notes_of_the_first_showing(self):
        require_session_bus(self)
        with BusDisplay(window_manager=True) as display:
            display.start_launcher()
            process = display.start(ERRORBOX, {"PRAVELON_ERRORBOX_SCENARIO": "prima_attivazione"})
            said = display.read("pravelon_errorbox", "wait-alert", "tree", "click-behind",
                                "click-alert", "click")
            self.assertEqual(window_test.ended(process), 0)
        tree = next(s["tree"] for s in said if "tree" in s)
        # Behind the box the button is unavailable, and its action does nothing.
        behind = next(s["behind_the_box"] for s in said if "behind_the_box" in s)
        self.assertNotIn("enabled", behind)
        self.assertNotIn("sensitive", behind)
        self.assertIn({"clicked": "Esci", "done": False}, said)
        buttons = [n for n in tree if n["role"] == "push button" and n["name"] == "Esci"]
        self.assertEqual(len(buttons), 1)
        self.assertNotIn("enabled", buttons[0]["states"])
        alert = [n for n in tree if n["depth"] == 0 and n["role"] == "alert"]
        self.assertEqual(len(alert), 1, tree)
        self.assertEqual(alert[0]["name"], "VARELO")
        self.assertIn("modal", alert[0]["states"])
        at = tree.index(alert[0])
        inside = [(n["role"], n["name"]) for n in tree[at + 1:at + 3]]
        self.assertEqual(inside[1], ("push button", "OK"))
        self.assertEqual(inside[0][0], "label")
        self.assertIn("ERRORE", inside[0][1])
        # The window's first showing (step 50) was its first activation: the notes are in
        # before step 51's box comes, and the activation after the box puts in the same text.
        notes = [n for n in tree if n["depth"] == 1 and n["role"] == "label"
                 and n["extents"] == list(pixel_rect(TREE[NOTES_NODE]["visible_rect"]))]
        self.assertEqual([n["text"].split("\n") for n in notes], [NOTE_LINES])
        inserted = [e for e in events(said) if e["type"] == "object:text-changed:insert"]
        self.assertLessEqual(len(inserted), 1, inserted)


def enter_to_exit(test, display, process):
    """Enter on the button: the program ends with 0. Returns the seconds it took."""
    started = time.monotonic()
    display.xdotool("key", "Return")
    test.assertEqual(window_test.ended(process), 0)
    return time.monotonic() - started


class WithAStuckBus(unittest.TestCase):
    """The accessibility bus's daemon stopped (SIGSTOP): the user is never held."""

    def test_enter_ends_the_program_at_once(self):
        require_session_bus(self)
        for when in ("before the program starts", "while it runs"):
            with self.subTest(stopped=when), BusDisplay() as display:
                display.start_launcher()
                daemon = display.bus_daemon()
                try:
                    if when.startswith("before"):
                        os.kill(daemon, signal.SIGSTOP)
                    process = display.start(PROGRAM)
                    window = display.find_window(MAIN_TITLE_PATTERN, process)
                    wait_until(lambda: window_test.notes_shown(display, window, 96),
                               START_TIMEOUT, "the notes")
                    if not when.startswith("before"):
                        display.read("pravelon", "tree")
                        os.kill(daemon, signal.SIGSTOP)
                    seconds = enter_to_exit(self, display, process)
                    sys.stdout.write("bus stopped %s: Enter to exit in %.3f s\n" % (when, seconds))
                finally:
                    os.kill(daemon, signal.SIGCONT)


def memory_kb(process, field):
    """VmRSS (now) or VmHWM (the peak) of a process, in kB."""
    with open("/proc/%d/status" % process.pid) as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise AssertionError("no %s for the program" % field)


class WithAFlood(unittest.TestCase):
    """Clients that send thousands of calls and read no answer: what the program keeps for them
    stays small, and it goes on answering the others."""

    CLIENTS = 20
    CALLS = 5000
    # What the program may take on top of what it had: a few MB, whatever the flood.
    MORE_KB = 16 * 1024

    def test_memory_stays_small(self):
        require_session_bus(self)
        with BusDisplay() as display:
            display.start_launcher()
            # Built with AddressSanitizer, the program would keep what it frees for a while (256
            # MB of it): what is measured is what it holds.
            sanitizer = os.environ.get("ASAN_OPTIONS", "")
            process = display.start(PROGRAM, {"ASAN_OPTIONS": (sanitizer + ":" if sanitizer else "")
                                              + "quarantine_size_mb=0"})
            window = display.find_window(MAIN_TITLE_PATTERN, process)
            wait_until(lambda: window_test.notes_shown(display, window, 96), START_TIMEOUT,
                       "the notes")
            display.read("pravelon", "tree")
            before = memory_kb(process, "VmHWM")
            address = display.run(["xprop", "-root", "AT_SPI_BUS"]).split('"')[1]
            flood = subprocess.Popen([SYSTEM_PYTHON, FLOOD, address, "pravelon",
                                      str(self.CLIENTS), str(self.CALLS)], env=display.env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
            display.processes.append(flood)
            line = flood.stdout.readline()
            if b"sent" not in line:
                self.fail("the flood failed: %s %s" % (line, flood.stderr.read()))
            # A reader's calls come after the flood's: once answered, the flood has been read.
            said = display.read("pravelon", "tree")
            self.assertTrue(any("tree" in s for s in said))
            peak = memory_kb(process, "VmHWM")
            flood.stdin.close()
            flood.wait()
            sys.stdout.write("peak memory %d kB before the flood, %d kB after %d x %d calls\n"
                             % (before, peak, self.CLIENTS, self.CALLS))
            self.assertLess(peak - before, self.MORE_KB)
            display.xdotool("key", "Return")
            self.assertEqual(window_test.ended(process), 0)


class WithABadBusAddress(unittest.TestCase):
    """Only a local socket is an accessibility bus: an address that would run a program or reach
    another machine is refused with one line, wherever it comes from."""

    CASES = [
        ("root window", "unixexec:path=/usr/bin/touch,argv1={marker}"),
        ("root window", "unix:path=/nonexistent;unixexec:path=/usr/bin/touch,argv1={marker}"),
        ("root window", "tcp:host=127.0.0.1,port=9"),
        ("session bus", "unixexec:path=/usr/bin/touch,argv1={marker}"),
    ]

    def test_refused_with_one_line_and_nothing_run(self):
        require_session_bus(self)
        for source, template in self.CASES:
            with self.subTest(source=source, address=template), BusDisplay() as display:
                marker = os.path.join(display.scratch, "ran")
                address = template.format(marker=marker)
                if source == "root window":
                    display.run(["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set",
                                 "AT_SPI_BUS", address])
                else:
                    fake = subprocess.Popen([SYSTEM_PYTHON, FAKE_BUS, address], env=display.env,
                                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                    display.processes.append(fake)
                    if fake.stdout.readline().strip() != b"ready":
                        self.fail("the stand-in launcher failed: " +
                                  fake.stderr.read().decode(errors="replace"))
                process = display.start(PROGRAM)
                window = display.find_window(MAIN_TITLE_PATTERN, process)
                wait_until(lambda: window_test.notes_shown(display, window, 96), START_TIMEOUT,
                           "the notes")
                enter_to_exit(self, display, process)
                self.assertFalse(os.path.exists(marker), "the address ran a program")
                lines = process.stderr.read().decode().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn("rifiutato", lines[0])


class WithoutABus(unittest.TestCase):
    def test_nothing_changes_and_d_bus_is_never_loaded(self):
        # No session bus at all, or one named that is not there.
        for session in (None, "unix:path=/nonexistent/bus", "unix:abstract=/tmp/dbus-none"):
            with self.subTest(session=session), window_test.VirtualDisplay() as display:
                display.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
                if session:
                    display.env["DBUS_SESSION_BUS_ADDRESS"] = session
                display.env["XDG_RUNTIME_DIR"] = display.scratch
                process = display.start(PROGRAM)
                window = display.find_window(MAIN_TITLE_PATTERN, process)
                wait_until(lambda: window_test.notes_shown(display, window, 96), START_TIMEOUT,
                           "the notes")
                with open("/proc/%d/maps" % process.pid) as maps:
                    loaded = maps.read()
                self.assertNotIn("libsystemd", loaded)
                self.assertNotIn("libdbus", loaded)
                display.xdotool("key", "Return")
                self.assertEqual(window_test.ended(process), 0)


def main():
    global PROGRAM, ERRORBOX, SYSTEM_PYTHON
    PROGRAM, ERRORBOX, SYSTEM_PYTHON, argv = arguments_of_the_tests()
    unittest.main(argv=argv, verbosity=2)


if __name__ == "__main__":
    main()
