"""What the window tests of both systems use to look at a program on a virtual display.

Pictures of windows and the ways to read them, waiting for a condition, twips to pixels,
Xvfb on a free display (with openbox if asked) and the X tools that find, measure, shoot and
drive windows on it. Each system's test file adds how its programs are started.
"""

import argparse
import os
import random
import re
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import time


def pixels(twips, dpi=96):
    """Twips to pixels at dpi, to the nearest pixel."""
    return int(twips * dpi / 1440 + 0.5)


def pixel_rect(rect, dpi=96):
    left, top, width, height = rect
    x, y = pixels(left, dpi), pixels(top, dpi)
    return (x, y, pixels(left + width, dpi) - x, pixels(top + height, dpi) - y)


def inset(rect, by):
    x, y, w, h = rect
    return (x + by, y + by, w - 2 * by, h - 2 * by)


def wait_until(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.1)


def ended(process, timeout):
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        raise AssertionError("the program did not end")


def still_running(process, seconds):
    try:
        process.wait(seconds)
    except subprocess.TimeoutExpired:
        return True
    return False


def require_tools(tools, packages):
    for tool in tools:
        if shutil.which(tool) is None:
            raise RuntimeError(tool + " is missing: install " + packages)


# What every display needs, on either system.
DISPLAY_TOOLS = ("Xvfb", "xdotool", "xwininfo", "xprop", "xwd", "convert")

# The display numbers the tests draw from. Numbers above them are left free: a test that needs
# a display without a server takes one there.
DISPLAY_NUMBERS = (100, 30000)
NO_SERVER_DISPLAY = 32000


class Picture:
    """An RGB screenshot of one window."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def region(self, rect):
        x0, y0, w, h = rect
        for y in range(max(0, y0), min(self.height, y0 + h)):
            for x in range(max(0, x0), min(self.width, x0 + w)):
                yield x, y, self.at(x, y)

    def share_of(self, rect, colour):
        values = [c for _, _, c in self.region(rect)]
        return sum(1 for c in values if c == colour) / max(1, len(values))

    def count_of(self, rect, colour):
        return sum(1 for _, _, c in self.region(rect) if c == colour)

    def dark_rows(self, rect):
        """The rows of rect (picture coordinates) that hold a dark (text) pixel."""
        return sorted({y for _, y, c in self.region(rect) if max(c) < 96})


def text_lines(rows, gap=2):
    """Groups rows of dark pixels into lines of text: runs separated by more than gap rows."""
    lines = []
    for row in rows:
        if lines and row - lines[-1][1] <= gap + 1:
            lines[-1][1] = row
        else:
            lines.append([row, row])
    return lines


def ppm_picture(ppm):
    """A Picture from binary PPM (P6) data, 8 bits a channel."""
    # P6, width, height, maximum, each after blanks or "#" comment lines (convert puts the
    # window's name in one), then one blank.
    match = re.match(rb"P6(?:(?:\s|#[^\n]*\n)+(\d+)){3}\s", ppm)
    header = re.findall(rb"(?<![#\w])(\d+)", re.sub(rb"#[^\n]*\n", b"\n", ppm[:match.end()]))
    width, height = int(header[0]), int(header[1])
    return Picture(width, height, ppm[match.end():])


def png_picture(path):
    """A Picture of a PNG file."""
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE,
                         check=True, timeout=60).stdout
    return ppm_picture(ppm)


X_SOCKETS = "/tmp/.X11-unix"


def make_socket_folder():
    """The folder of the X servers' sockets, made as the system makes it at start-up. Where
    it is missing (a new /tmp, a minimal root), two Xvfb started together both make it, and
    the one whose mkdir fails goes on without its socket file: no client finds it by path."""
    try:
        os.mkdir(X_SOCKETS)
    except FileExistsError:
        return
    os.chmod(X_SOCKETS, 0o1777)


def accepts_clients(number):
    """Whether the X server of a display answers on its socket: under load a server may report
    that it is ready a moment before a client can reach it."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        try:
            probe.connect("%s/X%d" % (X_SOCKETS, number))
            return True
        except OSError:
            return False


def end_processes(processes, timeout, stop=lambda process: process.terminate()):
    """Ends the processes, the last started first: `stop` asks each one still running to end,
    and one that has not ended within `timeout` seconds is killed."""
    for process in reversed(processes):
        if process.poll() is None:
            stop(process)
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class HelperLogs:
    """What the helper processes of a display or a compositor write on standard error, kept in
    `self.logs` for the failure messages."""

    def log_file(self, name):
        """A file for what a helper process writes on standard error, kept with the others."""
        log = tempfile.TemporaryFile(prefix="pravelon-%s-" % name)
        self.logs.append(log)
        return log

    @staticmethod
    def output(log):
        log.seek(0)
        return log.read().decode(errors="replace").strip()


class VirtualDisplay(HelperLogs):
    """Xvfb on a free display number drawn at random, optionally with openbox, and a scratch
    folder; the programs started on it end with it.

    A system's tests say how long a start and an end may take (limits against hangs only),
    and may change environment(), prepare(), openbox_command() and command()."""

    start_timeout = 30.0
    end_timeout = 15.0
    scratch_parent = None  # where the display's scratch folder is made (None: the temporary one)

    def __init__(self, dpi=96, window_manager=False, size=None):
        self.dpi = dpi
        self.window_manager = window_manager
        self.size = size or (1280 * dpi // 96, 1024 * dpi // 96)
        self.processes = []
        self.programs = []  # (program, process, its standard error's file) of start()
        self.failure_reported = False
        self.logs = []
        self.env = None
        self.scratch = None

    def environment(self, base):
        """The environment of everything run on the display, but for DISPLAY."""
        env = dict(base)
        env.pop("XAUTHORITY", None)
        # The programs run on this X display even where a Wayland session is there.
        env.pop("WAYLAND_DISPLAY", None)
        env["PRAVELON_BACKEND"] = "x11"
        return env

    def openbox_command(self):
        return ["openbox", "--sm-disable"]

    def command(self, program):
        return [program]

    def prepare(self):
        """Runs once the display is there, before the window manager."""

    def __enter__(self):
        self.scratch = tempfile.mkdtemp(prefix="pravelon-display-", dir=self.scratch_parent)
        try:
            number = self.start_xvfb()
            self.env = self.environment(os.environ)
            self.env["DISPLAY"] = ":%d" % number
            self.prepare()
            if self.window_manager:
                self.start_window_manager()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def start_xvfb(self):
        """Starts Xvfb on a display number drawn at random and returns the number once the
        server is ready. The lowest free number (what Xvfb would pick) is the one a server that
        just ended is still giving up, so tests side by side could meet there. The server keeps
        running when its last client leaves (-noreset): a reset would refuse the client that
        connects at that moment."""
        make_socket_folder()
        numbers = random.Random()
        for _ in range(20):
            number = numbers.randint(*DISPLAY_NUMBERS)
            read_end, write_end = os.pipe()
            log = self.log_file("xvfb")
            xvfb = subprocess.Popen(
                ["Xvfb", ":%d" % number, "-displayfd", str(write_end), "-noreset", "-screen", "0",
                 "%dx%dx24" % self.size, "-dpi", str(self.dpi), "-nolisten", "tcp"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log)
            os.close(write_end)
            with os.fdopen(read_end, "rb") as pipe:
                ready = pipe.readline()
            if ready.strip() == str(number).encode():
                xvfb.log = log
                self.processes.append(xvfb)
                self.xvfb = xvfb
                wait_until(lambda: self.alive(xvfb, "Xvfb") and accepts_clients(number),
                           self.start_timeout,
                           "Xvfb to accept clients on %s/X%d (its standard error so far: %s)"
                           % (X_SOCKETS, number, self.output(log) or "nothing"))
                return number
            xvfb.wait()
            # That display was taken, by a server with a lock file ("already active") or by one
            # that holds the display's socket without one ("server already running"): try
            # another.
            if not any(taken in self.output(log)
                       for taken in ("already active", "server already running")):
                raise AssertionError("Xvfb failed with status %d: %s"
                                     % (xvfb.returncode, self.output(log)))
        raise AssertionError("Xvfb found no free display: %s" % self.output(log))

    def alive(self, process, name):
        """True while a helper process runs; once it has ended, an error with its status and
        what it wrote on standard error."""
        if process.poll() is None:
            return True
        raise AssertionError("%s ended with status %d: %s"
                             % (name, process.returncode, self.output(process.log)))

    def start_window_manager(self):
        """Starts openbox and returns once it manages windows: when it runs its start-up
        command. (It announces itself on the root window before it takes new windows: one
        mapped in between would never be framed nor shown.)"""
        marker = os.path.join(self.scratch, "openbox-started")
        log = self.log_file("openbox")
        openbox = subprocess.Popen(
            self.openbox_command() + ["--startup", "touch " + shlex.quote(marker)], env=self.env,
            stdout=subprocess.DEVNULL, stderr=log)
        openbox.log = log
        self.processes.append(openbox)
        wait_until(lambda: self.alive(self.xvfb, "Xvfb") and self.alive(openbox, "openbox")
                   and os.path.exists(marker), self.start_timeout, "openbox to manage windows")

    def __exit__(self, *exc):
        if exc and exc[0] is not None and self.env is not None and not self.failure_reported:
            self.report_failure()
        end_processes(self.processes, self.end_timeout)  # Xvfb, ended, removes its lock and socket
        for log in self.logs:
            log.close()
        shutil.rmtree(self.scratch, ignore_errors=True)
        return False

    def run(self, command, check=True):
        result = subprocess.run(command, env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=self.end_timeout)
        if check and result.returncode != 0:
            raise AssertionError("%s failed: %s" % (command, result.stderr.decode()))
        return result.stdout.decode(errors="replace")

    def start(self, program, extra_env=None):
        """Starts a program on the display. What it writes on standard error goes to a file
        of the display, which process.stderr reads, while it runs as after its end."""
        env = dict(self.env)
        env.update(extra_env or {})
        errors = os.path.join(self.scratch, "stderr-%d" % len(self.programs))
        with open(errors, "wb") as written:
            process = subprocess.Popen(self.command(program), env=env, stdout=subprocess.PIPE,
                                       stderr=written)
        process.stderr = open(errors, "rb")
        self.logs.append(process.stderr)
        self.processes.append(process)
        self.programs.append((program, process, errors))
        return process

    def report_failure(self):
        """Says on standard error, for a test that failed on this display, what its programs
        did (their status and standard error), which windows were there, and where a picture
        of the whole screen is."""
        self.failure_reported = True
        lines = ["--- on display %s when the test failed:" % self.env["DISPLAY"]]
        for program, process, errors in self.programs:
            status = process.poll()
            with open(errors, "rb") as written:
                said = written.read().decode(errors="replace").strip()
            lines.append("%s: %s; its standard error: %s" % (
                " ".join(self.command(program)),
                "still running" if status is None else "ended with status %d" % status,
                said or "(nothing)"))
        try:
            tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.env,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=self.end_timeout).stdout.decode(errors="replace")
            named = [line.strip() for line in tree.splitlines() if '"' in line]
            lines.append("windows: " + ("\n    ".join([""] + named) if named else "none"))
            picture = os.path.join(os.environ.get("PRAVELON_WINDOW_TEST_PICTURES",
                                                  tempfile.gettempdir()),
                                   "failed-%s.png" % os.path.basename(self.scratch))
            shot = subprocess.run(["convert", "xwd:-", picture], input=self.xwd("root"),
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=self.end_timeout)
            lines.append("the screen: " + (picture if shot.returncode == 0
                                           else "not saved: " + shot.stdout.decode()))
        except (OSError, subprocess.SubprocessError) as error:
            lines.append("the display could not be looked at: %s" % error)
        sys.stderr.write("\n".join(lines) + "\n")

    def find_window(self, pattern, process):
        def found():
            self.alive(self.xvfb, "Xvfb")
            if process.poll() is not None:
                raise AssertionError("the program ended early with status %d: %s"
                                     % (process.returncode, process.stderr.read().decode()))
            ids = self.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                           check=False).split()
            return ids[0] if ids else None
        return wait_until(found, self.start_timeout, "a window named " + pattern)

    def geometry(self, window):
        info = self.run(["xwininfo", "-id", window])
        value = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"),
                value("Width"), value("Height"))

    def xwd(self, window):
        """A screenshot of a window, or of the whole screen for "root"."""
        which = ["-root"] if window == "root" else ["-id", window]
        return subprocess.run(["xwd"] + which + ["-silent"], env=self.env,
                              stdout=subprocess.PIPE, check=True, timeout=self.end_timeout).stdout

    def capture(self, window):
        ppm = subprocess.run(["convert", "xwd:-", "-depth", "8", "ppm:-"], input=self.xwd(window),
                             stdout=subprocess.PIPE, check=True, timeout=self.end_timeout).stdout
        return ppm_picture(ppm)

    def save(self, window, name):
        """Keeps a picture of the window for a failing test to show."""
        folder = os.environ.get("PRAVELON_WINDOW_TEST_PICTURES", tempfile.gettempdir())
        path = os.path.join(folder, name + ".png")
        subprocess.run(["convert", "xwd:-", path], input=self.xwd(window),
                       timeout=self.end_timeout)
        return path

    def xdotool(self, *arguments):
        self.run(["xdotool"] + list(arguments))

    def pointer(self, window, point, *actions):
        """Moves the pointer to a point of the window's client area, then presses ("down"),
        releases ("up") or clicks its first button."""
        words = {"down": "mousedown", "up": "mouseup", "click": "click"}
        command = ["mousemove", "--window", window, str(point[0]), str(point[1])]
        for action in actions:
            command += [words[action], "1"]
        self.xdotool(*command)


def program_arguments():
    """The programs under test from the command line (--program, --errorbox), as absolute
    paths, and the arguments left for unittest."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--errorbox", required=True)
    known, rest = parser.parse_known_args()
    return os.path.abspath(known.program), os.path.abspath(known.errorbox), [sys.argv[0]] + rest
