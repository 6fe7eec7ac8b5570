"""Orca, Debian's screen reader, as the real client of the window tests: on a display of the
test's own, in a session of its own (a user made for the test when it runs as root, with its own
HOME, XDG_RUNTIME_DIR, session bus and accessibility bus), with no speech server. What Orca
would say is read from its debug log, line by line: "SPEECH OUTPUT: '...'".

Orca refuses to start beside another Orca of the same user, hence the user of its own; it
writes its log through a buffer, hence a terminal for the log (a terminal's file is written
line by line)."""

import json
import os
import pty
import pwd
import re
import shutil
import subprocess
import threading
import time
import tty

from screen import end_processes, wait_until

ORCA = "/usr/bin/orca"
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# The utterance (it may run over lines), then maybe its voice and the voice's settings.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)' ?(?:voice=\S+ ?)?(?:\[?\{[^\n]*\}\]?|None)?$",
                    re.DOTALL | re.MULTILINE)

# No speech server (speech-dispatcher hangs without a sound device): Orca says it has none and
# logs what it would have said all the same.
SETTINGS = {
    "general": {"speechServerFactory": "no-speech-server", "speechFactoryModules": [],
                "enableSpeech": True, "enableBraille": False, "enableSound": False,
                "enableTutorialMessages": False},
    "pronunciations": {}, "keybindings": {},
    "profiles": {"default": {"profile": ["Default", "default"]}},
}


class OrcaSession:
    """Orca, with the buses it needs, for the programs on `display` (a VirtualDisplay whose
    helpers end with it)."""

    def __init__(self, display, timeout):
        self.display = display
        self.timeout = timeout
        self.user = None
        self.made_user = False
        self.processes = []
        self.lines = []
        self.lock = threading.Lock()
        self.env = None

    # The session's user: the one running the test, or, as root, one made for the test.
    def _make_user(self):
        if os.getuid() != 0:
            self.user = pwd.getpwuid(os.getuid())
            return
        name = self.user_name()
        try:
            self.user = pwd.getpwnam(name)
        except KeyError:
            result = subprocess.run(
                ["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                 "--shell", "/usr/sbin/nologin", name], stdout=subprocess.PIPE,
                stderr=subprocess.STDOUT)
            if result.returncode != 0:
                raise AssertionError("useradd %s failed: %s" % (name, result.stdout.decode()))
            self.made_user = True
            self.user = pwd.getpwnam(name)

    def _folder(self, name, mode=0o755):
        path = os.path.join(self.display.scratch, name)
        os.makedirs(path, exist_ok=True)
        os.chmod(path, mode)
        os.chown(path, self.user.pw_uid, self.user.pw_gid)
        return path

    def _spawn(self, command, name, env=None, **more):
        log = self.display.log_file(name)
        process = subprocess.Popen(command, env=env or self.env, stderr=log,
                                   user=self.user.pw_uid, group=self.user.pw_gid,
                                   extra_groups=[], **more)
        process.log = log
        self.processes.append(process)
        return process

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        for tool in (ORCA, LAUNCHER, "/usr/bin/dbus-daemon"):
            if not os.path.exists(tool):
                raise AssertionError("%s is missing (scripts/linux-packages.txt)" % tool)
        self._make_user()
        os.chmod(self.display.scratch, 0o755)
        home = self._folder("orca-home")
        runtime = self._folder("orca-runtime", 0o700)
        prefs = self._folder("orca-prefs")
        settings = os.path.join(prefs, "user-settings.conf")
        with open(settings, "w") as out:
            json.dump(SETTINGS, out)
        os.chown(settings, self.user.pw_uid, self.user.pw_gid)
        self.env = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": runtime,
                    "LANG": "C.UTF-8", "USER": self.user.pw_name, "LOGNAME": self.user.pw_name}
        self.env.update(self.desktop_environment())
        session = "unix:path=" + os.path.join(runtime, "bus")
        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--address=" + session],
                          "session-bus", stdout=subprocess.DEVNULL)
        wait_until(lambda: self.display.alive(bus, "the session's dbus-daemon")
                   and os.path.exists(os.path.join(runtime, "bus")), self.timeout,
                   "the session bus")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = session
        launcher = self._spawn([LAUNCHER, "--launch-immediately"], "at-spi-bus-launcher",
                               stdout=subprocess.DEVNULL)

        def bus_there():
            self.display.alive(launcher, "at-spi-bus-launcher")
            return self.accessibility_bus_there()
        wait_until(bus_there, self.timeout, "the accessibility bus")

        # The log through a terminal: written line by line.
        master, slave = pty.openpty()
        tty.setraw(slave)
        log_path = os.ttyname(slave)
        os.chown(log_path, self.user.pw_uid, self.user.pw_gid)
        self.orca = self._spawn([ORCA, "--debug-file=" + log_path, "--user-prefs=" + prefs],
                                "orca", stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        self.slave = slave  # kept open while Orca runs
        self.reader = threading.Thread(target=self._read_log, args=(master,), daemon=True)
        self.reader.start()
        wait_until(lambda: self.display.alive(self.orca, "orca")
                   and self.logged("ORCA: Starting ATSPI registry."), self.timeout,
                   "Orca to start")

    def user_name(self):
        """The session's user, named for the display (one session a display)."""
        return "pravorca%d" % int(self.display.env["DISPLAY"].lstrip(":"))

    def desktop_environment(self):
        """Where the session's programs show: the display's X server."""
        return {"DISPLAY": self.display.env["DISPLAY"]}

    def accessibility_bus_there(self):
        """The launcher has published the accessibility bus's address on the root window."""
        return "AT_SPI_BUS(STRING)" in self.display.run(["xprop", "-root", "AT_SPI_BUS"],
                                                        check=False)

    def _read_log(self, master):
        pending = b""
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                break
            if not chunk:
                break
            pending += chunk
            *whole, pending = pending.split(b"\n")
            with self.lock:
                self.lines.extend(line.decode(errors="replace").rstrip("\r") for line in whole)
        os.close(master)

    def logged(self, text):
        with self.lock:
            return any(text in line for line in self.lines)

    def mark(self):
        """A place in the log: what is said after it is what spoken(since) gives."""
        with self.lock:
            return len(self.lines)

    def spoken(self, since=0):
        with self.lock:
            text = "\n".join(self.lines[since:])
        # The log indents an utterance's further lines under its first (18 columns).
        return [m.group(1).replace("\n" + " " * 18, "\n") for m in SPEECH.finditer(text)]

    def wait_for_speech(self, predicate, since, what):
        """Waits until what was said since `since` satisfies predicate(list of utterances)."""
        def said():
            self.display.alive(self.orca, "orca")
            return predicate(self.spoken(since))
        try:
            wait_until(said, self.timeout, what)
        except AssertionError:
            raise AssertionError("Orca did not say %s; it said: %r" % (what, self.spoken(since)))
        return self.spoken(since)

    def settle(self, since):
        """Waits until Orca has been quiet for a moment: nothing new in its log for 1 s."""
        last, quiet_since = -1, time.monotonic()
        while True:
            now = self.mark()
            if now != last:
                last, quiet_since = now, time.monotonic()
            elif time.monotonic() - quiet_since > 1.0:
                return self.spoken(since)
            self.display.alive(self.orca, "orca")
            time.sleep(0.1)

    def start(self, command, extra_env=None):
        """A program on the display, run as the test runs (it may not be able to read the
        session user's files, nor the session user the test's): it finds the accessibility bus
        on the root window, and the bus lets root in. It ends with the session."""
        env = dict(self.display.env)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.update(extra_env or {})
        log = self.display.log_file(os.path.basename(command[0]))
        process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=log)
        process.log = log
        self.processes.append(process)
        return process

    def __exit__(self, *exc):
        if getattr(self, "slave", None) is not None:
            os.close(self.slave)
            self.slave = None
        end_processes(self.processes, self.timeout)
        if self.made_user and self.user:
            # What the buses started for the user (the registry, dconf) ends with them; what
            # is left of the test's user is ended before the user goes.
            for pid in self._processes_of_the_user():
                try:
                    os.kill(pid, 9)
                except OSError:
                    pass
            # userdel refuses a user whose processes are still there.
            wait_until(lambda: not self._processes_of_the_user(), self.timeout,
                       "the processes of %s to end" % self.user.pw_name)
            result = subprocess.run(["userdel", self.user.pw_name], stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT)
            if result.returncode != 0:
                raise AssertionError("userdel %s failed: %s" % (self.user.pw_name,
                                                                result.stdout.decode()))
        return False

    def _processes_of_the_user(self):
        """The user's processes that still run (an ended one that no parent reaps is not)."""
        pids = []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    if os.stat("/proc/" + entry).st_uid != self.user.pw_uid:
                        continue
                    with open("/proc/%s/stat" % entry) as stat:
                        state = stat.read().rsplit(")", 1)[1].split()[0]
                except OSError:
                    continue
                if state != "Z":
                    pids.append(int(entry))
        return pids


class WaylandOrcaSession(OrcaSession):
    """The same session on a Wayland compositor (compositors.Compositor or a kin): Orca and the
    programs of the session run as the session's user, on the session's buses, on the
    compositor's socket, which that user is let into. A program finds the accessibility bus
    through the session bus, as on a Wayland desktop."""

    def __init__(self, compositor, timeout):
        super().__init__(_CompositorAsDisplay(compositor), timeout)
        self.compositor = compositor

    def user_name(self):
        # One session a compositor, and the test's process runs one compositor at a time.
        return "pravorcaw%d" % os.getpid()

    def desktop_environment(self):
        socket = os.path.join(self.compositor.runtime, self.compositor.wayland_display)
        # The compositor's user's folder and socket, opened to the session's user.
        os.chmod(self.compositor.runtime, 0o711)
        os.chmod(socket, 0o777)
        env = {"WAYLAND_DISPLAY": socket, "GDK_BACKEND": "wayland"}
        # Orca reads the keyboard's map from the X display (xkbcomp), as on a desktop with
        # Xwayland: the compositor's, where it has one, with the session's user let in.
        x_display = getattr(self.compositor, "x_display", None)
        if x_display is not None:
            env["DISPLAY"] = x_display()
            xhost_env = dict(self.compositor.env, DISPLAY=env["DISPLAY"])
            if getattr(self.compositor, "xauthority", None):
                xhost_env["XAUTHORITY"] = self.compositor.xauthority
            subprocess.run(["xhost", "+si:localuser:" + self.user.pw_name], env=xhost_env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                           timeout=self.timeout)
        return env

    def accessibility_bus_there(self):
        answer = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
            env=self.env, user=self.user.pw_uid, group=self.user.pw_gid, extra_groups=[],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=self.timeout)
        return b"boolean true" in answer.stdout

    def start(self, command, extra_env=None):
        """A program of the session, as its user."""
        env = dict(self.env)
        env.update(extra_env or {})
        process = self._spawn(command, os.path.basename(command[0]), env,
                              stdout=subprocess.PIPE)
        return process


class _CompositorAsDisplay:
    """What a session needs of its display, from a compositor: a scratch folder, helpers' logs,
    and a helper's end told."""

    def __init__(self, compositor):
        self.compositor = compositor
        self.scratch = compositor.scratch
        self.env = compositor.env

    def log_file(self, name):
        return self.compositor.log_file(name)

    def alive(self, process, name):
        if process.poll() is None:
            return True
        raise AssertionError("%s ended with status %d: %s"
                             % (name, process.returncode, self.compositor.output(process.log)))
