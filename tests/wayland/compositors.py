"""Headless Wayland compositors for the window tests, with no X server: sway (its tree over
IPC, grim's screenshots, wtype's keys, a virtual pointer and keyboard) and weston (libdecor's frame).

sway refuses to run as root: as root, each compositor runs as the unprivileged user
pravelon-wayland (made once), in a runtime folder of its own; the programs under test and the
tools run as the test does and reach it through that folder.
"""

import glob
import json
import os
import pwd
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import screen  # noqa: E402
from screen import wait_until  # noqa: E402

SWAY_TOOLS = ("sway", "swaymsg", "grim", "wtype", "convert")
WESTON_TOOLS = ("weston", "weston-screenshooter", "convert")
PACKAGES = "scripts/linux-packages.txt"
XWAYLAND_TOOLS = ("Xwayland", "xhost", "xdpyinfo")
XWAYLAND_PACKAGES = "scripts/bench-packages.txt"
USER = "pravelon-wayland"
START_TIMEOUT = 30.0
END_TIMEOUT = 15.0


def compositor_user():
    """The user the compositors run as: pravelon-wayland when the tests run as root (made
    here once; tests side by side may both try), else the tests' own."""
    if os.geteuid() != 0:
        return None

    def made():
        try:
            return pwd.getpwnam(USER)
        except KeyError:
            subprocess.run(["useradd", "--system", "--no-create-home", "--shell",
                            "/usr/sbin/nologin", USER], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            return None
    return wait_until(made, START_TIMEOUT, "the user " + USER)


class Compositor(screen.HelperLogs):
    """A compositor in a scratch folder, the programs started on it, and their ends."""

    tools = ()
    end_timeout = END_TIMEOUT

    def __init__(self, scale=1, size=None, input_tool=None):
        """An output of `size` in its own pixels: by default 1280 x 1024 logical units."""
        self.scale = scale
        self.input_tool = input_tool
        self.size = size or (1280 * scale, 1024 * scale)
        self.processes = []
        self.logs = []

    def __enter__(self):
        screen.require_tools(self.tools, PACKAGES)
        self.scratch = tempfile.mkdtemp(prefix="pravelon-wayland-")
        os.chmod(self.scratch, 0o755)
        self.runtime = os.path.join(self.scratch, "run")
        os.mkdir(self.runtime, 0o700)
        self.user = compositor_user()
        if self.user is not None:
            os.chown(self.runtime, self.user.pw_uid, self.user.pw_gid)
        try:
            self.start_compositor()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def as_user(self, command, env):
        """The command run as the compositor's user, with exactly that environment."""
        prefix = ["runuser", "-u", self.user.pw_name, "--"] if self.user is not None else []
        return prefix + ["env", "-i"] + ["%s=%s" % item for item in sorted(env.items())] + command

    def compositor_environment(self):
        return {"PATH": "/usr/bin:/bin", "HOME": self.scratch, "XDG_RUNTIME_DIR": self.runtime}

    def launch(self, name, command, env=None):
        log = self.log_file(name)
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=log,
                                   stdin=subprocess.DEVNULL, env=env)
        process.log = log
        self.processes.append(process)
        return process

    def alive(self):
        if self.compositor.poll() is None:
            return True
        raise AssertionError("%s ended with status %d: %s"
                             % (self.name, self.compositor.returncode,
                                self.output(self.compositor.log)))

    def socket(self):
        found = [path for path in glob.glob(os.path.join(self.runtime, "wayland-*"))
                 if not path.endswith(".lock")]
        return os.path.basename(found[0]) if found else None

    @property
    def env(self):
        """The environment of the programs and tools on the compositor: no X display."""
        env = dict(os.environ)
        for name in ("DISPLAY", "XAUTHORITY", "PRAVELON_BACKEND", "PRAVELON_DPI"):
            env.pop(name, None)
        env["XDG_RUNTIME_DIR"] = self.runtime
        env["WAYLAND_DISPLAY"] = self.wayland_display
        return env

    def start(self, program, extra_env=None):
        env = self.env
        env.update(extra_env or {})
        process = subprocess.Popen([program], env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.processes.append(process)
        return process

    def run(self, command, check=True, input=None):
        """What the command writes on standard output; None when it fails and check is
        False."""
        result = subprocess.run(command, env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=self.end_timeout, input=input)
        if not check and result.returncode != 0:
            return None
        if result.returncode != 0:
            raise AssertionError("%s failed with status %d: %s"
                                 % (command, result.returncode, result.stderr.decode()))
        return result.stdout

    def stop_compositor(self):
        self.compositor.terminate()

    def __exit__(self, *exc):
        compositor = getattr(self, "compositor", None)
        screen.end_processes(self.processes, self.end_timeout,
                             lambda process: self.stop_compositor() if process is compositor
                             else process.terminate())
        for log in self.logs:
            log.close()
        shutil.rmtree(self.scratch, ignore_errors=True)
        return False


class Sway(Compositor):
    """sway with its headless back end and one output of that size and scale; no Xwayland
    unless asked for."""

    name = "sway"
    tools = SWAY_TOOLS

    def __init__(self, *arguments, xwayland=False, **options):
        super().__init__(*arguments, **options)
        self.xwayland = xwayland

    def start_compositor(self):
        config = os.path.join(self.scratch, "sway.config")
        with open(config, "w") as file:
            file.write("xwayland %s\n" % ("enable" if self.xwayland else "disable") +
                       "output HEADLESS-1 resolution %dx%d scale %d\n" % (self.size + (self.scale,)))
        os.chmod(config, 0o644)
        env = self.compositor_environment()
        env.update(WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        self.compositor = self.launch("sway", self.as_user(["sway", "-c", config], env))
        self.wayland_display = wait_until(lambda: self.alive() and self.socket(), START_TIMEOUT,
                                          "sway's Wayland socket")
        self.ipc = wait_until(lambda: self.alive() and self.ipc_socket(), START_TIMEOUT,
                              "sway's IPC socket")
        wait_until(lambda: self.alive() and self.outputs(), START_TIMEOUT, "sway's output")
        if self.input_tool is not None:
            self.start_input(self.input_tool)

    def add_output(self, scale):
        """A second headless output, right of the first, of 1280 x 1024 logical units at that
        scale; its name."""
        before = {o["name"] for o in self.outputs()}
        self.swaymsg("create_output")
        name = wait_until(lambda: ([o["name"] for o in self.outputs()
                                    if o["name"] not in before] or [None])[0], START_TIMEOUT,
                          "the new output")
        self.swaymsg("output %s mode --custom %dx%d scale %d position %d 0"
                     % (name, 1280 * scale, 1024 * scale, scale, self.size[0] // self.scale))
        return name

    def x_display(self):
        """The X display of sway's Xwayland (which sway starts at its first X client), once
        it has started and lets the caller's user in; its name."""
        screen.require_tools(XWAYLAND_TOOLS, XWAYLAND_PACKAGES)
        # Xwayland lets in only the compositor's user: what sway starts admits the caller's
        # and writes the display's name, which sway gives the programs it starts.
        named = os.path.join(self.runtime, "x-display")
        script = os.path.join(self.scratch, "x-display.sh")
        with open(script, "w") as file:
            if self.user is not None:
                file.write("xhost +si:localuser:%s >/dev/null || exit\n"
                           % pwd.getpwuid(os.geteuid()).pw_name)
            file.write("printenv DISPLAY >%s.part && mv %s.part %s\n" % ((named,) * 3))
        os.chmod(script, 0o755)
        self.swaymsg("exec", "sh " + script)
        display = wait_until(lambda: self.alive() and os.path.exists(named) and
                             open(named).read().strip(), START_TIMEOUT, "sway's X display")
        answers = ["xdpyinfo", "-display", display]
        wait_until(lambda: self.alive() and subprocess.run(
            answers, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            timeout=START_TIMEOUT).returncode == 0, START_TIMEOUT, "Xwayland on " + display)
        return display

    def ipc_socket(self):
        found = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))
        return found[0] if found else None

    def swaymsg(self, *arguments):
        return self.run(["swaymsg", "-s", self.ipc] + list(arguments)).decode()

    def outputs(self):
        try:
            return [o for o in json.loads(self.swaymsg("-r", "-t", "get_outputs")) if o["active"]]
        except AssertionError:
            return []

    def stop_compositor(self):
        # Through IPC: sway runs as another user, beyond the signals of the test's own.
        if getattr(self, "ipc", None) is None or \
                self.run(["swaymsg", "-s", self.ipc, "exit"], check=False) is None:
            self.compositor.terminate()

    def views(self):
        """Every view of the tree (the nodes that show a client's surface)."""
        found = []

        def walk(node):
            if node.get("shell") is not None:
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(self.swaymsg("-r", "-t", "get_tree")))
        return found

    def find_view(self, title, process):
        def found():
            self.alive()
            if process.poll() is not None:
                raise AssertionError("the program ended early with status %d: %s"
                                     % (process.returncode, process.stderr.read().decode()))
            views = [view for view in self.views() if view["name"] == title
                     and view["pid"] == process.pid]
            return views[0] if views else None
        return wait_until(found, START_TIMEOUT, "a view named " + title)

    def view(self, view):
        """The view as the tree has it now."""
        for node in self.views():
            if node["id"] == view["id"]:
                return node
        return None

    @staticmethod
    def content(view):
        """The view's surface on the output layout: (x, y, width, height) in logical units."""
        rect, inner = view["rect"], view["window_rect"]
        return (rect["x"] + inner["x"], rect["y"] + inner["y"], inner["width"], inner["height"])

    def png(self, view, path="-"):
        x, y, width, height = self.content(self.view(view))
        return self.run(["grim", "-g", "%d,%d %dx%d" % (x, y, width, height), path])

    def capture_area(self, x, y, width, height):
        """A part of the output layout (logical units), with what sway draws over the windows
        (the pointer's picture)."""
        png = self.run(["grim", "-g", "%d,%d %dx%d" % (x, y, width, height), "-"])
        ppm = subprocess.run(["convert", "png:-", "-depth", "8", "ppm:-"], input=png,
                             stdout=subprocess.PIPE, check=True, timeout=self.end_timeout).stdout
        return screen.ppm_picture(ppm)

    def capture(self, view):
        """The view's surface in the output's pixels (its buffer at the output's scale)."""
        ppm = subprocess.run(["convert", "png:-", "-depth", "8", "ppm:-"], input=self.png(view),
                             stdout=subprocess.PIPE, check=True, timeout=self.end_timeout).stdout
        return screen.ppm_picture(ppm)

    def save(self, view, name):
        """Keeps a picture of the view for a failing test (or a reader) to see."""
        folder = os.environ.get("PRAVELON_WINDOW_TEST_PICTURES", tempfile.gettempdir())
        path = os.path.join(folder, name + ".png")
        self.png(view, path)
        return path

    def focused(self, view):
        current = self.view(view)
        return current is not None and current["focused"]

    def keys(self, *arguments):
        """wtype with these arguments: its own virtual keyboard for the time it runs."""
        self.run(["wtype"] + list(arguments))

    def start_input(self, tool):
        """The virtual pointer and keyboard, there from before the program starts: the seat
        has a keyboard when wtype's first key comes (wtype's own keyboard, made as it starts,
        would reach a client only once it has bound one, after that key)."""
        width, height = self.size[0] // self.scale, self.size[1] // self.scale
        log = self.log_file("input")
        self.input = subprocess.Popen([tool, str(width), str(height)], env=self.env,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log)
        self.input.log = log
        self.processes.append(self.input)
        self.input_says("ready")
        wait_until(lambda: self.seat_has_input(), START_TIMEOUT, "the seat's virtual devices")
        # The pointer's picture, which sway draws into its output, off the windows (they are
        # centred).
        self.input_do(("move", 0, 0))

    def seat_has_input(self):
        seats = json.loads(self.swaymsg("-r", "-t", "get_seats"))
        # wl_seat's capabilities: 1 pointer, 2 keyboard.
        return any(seat["capabilities"] & 3 == 3 for seat in seats)

    def input_says(self, expected):
        line = self.input.stdout.readline().decode().strip()
        if line != expected:
            self.input.wait()
            raise AssertionError("the virtual input said %r (status %s): %s"
                                 % (line, self.input.returncode, self.output(self.input.log)))

    def input_do(self, *commands):
        """Moves the virtual pointer (("move", x, y), in the layout's logical units), presses
        its button ("press", "release") or a key (("key", code, "down"), evdev codes), each
        once the compositor has had the one before."""
        for command in commands:
            words = command if isinstance(command, tuple) else (command,)
            self.input.stdin.write((" ".join(str(w) for w in words) + "\n").encode())
            self.input.stdin.flush()
            self.input_says("ok")


class Weston(Compositor):
    """weston with its headless back end and the pixman renderer: it draws no frames, so the
    program's come from libdecor."""

    name = "weston"
    tools = WESTON_TOOLS

    def start_compositor(self):
        env = self.compositor_environment()
        self.wayland_display = "wayland-weston"
        # A plain background and no panel: nothing of the window's colours around it.
        config = os.path.join(self.scratch, "weston.ini")
        with open(config, "w") as file:
            file.write("[shell]\nbackground-color=0xff204060\npanel-position=none\n")
        os.chmod(config, 0o644)
        self.compositor = self.launch("weston", self.as_user(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--config=" + config,
             "--debug",
             "--socket=" + self.wayland_display, "--width=%d" % self.size[0],
             "--height=%d" % self.size[1], "--scale=%d" % self.scale], env))
        wait_until(lambda: self.alive() and self.socket(), START_TIMEOUT, "weston's socket")

    def screenshot(self):
        """The whole output, through weston's screenshooter (it writes into the folder it
        runs in)."""
        folder = tempfile.mkdtemp(dir=self.scratch)
        subprocess.run(["weston-screenshooter"], env=self.env, cwd=folder, check=True,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=self.end_timeout)
        shots = glob.glob(os.path.join(folder, "*.png"))
        if not shots:
            raise AssertionError("weston-screenshooter wrote no picture")
        return screen.png_picture(shots[0]), shots[0]
