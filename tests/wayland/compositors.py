"""Wayland compositors for the window tests: headless sway (its tree over IPC, grim's
screenshots, wtype's keys, a virtual pointer and keyboard), headless weston (libdecor's frame),
and GNOME's mutter and KDE's kwin, each nested in an Xvfb of its own (see Nested).

sway refuses to run as root: as root, each compositor runs as an unprivileged user (made once:
pravelon-wayland for sway and weston, pravelon-mutter and pravelon-kwin for the others), in a
runtime folder of its own; the programs under test and the tools run as the test does and
reach it through that folder.
"""

import glob
import json
import os
import pwd
import re
import shutil
import signal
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
LIBDECOR_LEAKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "libdecor_leaks.supp")
START_TIMEOUT = 30.0
END_TIMEOUT = 15.0


def libdecor_leaks():
    """The environment that gives a program framed by libdecor the suppressions of the
    plugin's own leaks (libdecor_leaks.supp), for the sanitizers' build: for a program on a
    compositor that is not framed_by_libdecor, or in an environment of its own."""
    return {"LSAN_OPTIONS": "suppressions=%s:print_suppressions=0" % LIBDECOR_LEAKS}


def compositor_user(name=USER):
    """The user a compositor runs as: `name` when the tests run as root (made here once; tests
    side by side may both try), else the tests' own."""
    if os.geteuid() != 0:
        return None

    def made():
        try:
            return pwd.getpwnam(name)
        except KeyError:
            subprocess.run(["useradd", "--system", "--no-create-home", "--shell",
                            "/usr/sbin/nologin", name], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            return None
    return wait_until(made, START_TIMEOUT, "the user " + name)


class Compositor(screen.HelperLogs):
    """A compositor in a scratch folder, the programs started on it, and their ends."""

    tools = ()
    user_name = USER
    end_timeout = END_TIMEOUT
    framed_by_libdecor = False  # the compositor draws no frames: libdecor's plugin does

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
        self.user = compositor_user(self.user_name)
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
        if self.framed_by_libdecor:
            # libdecor's plugin's caches are no leak of the program's (the sanitizers' build).
            env.setdefault("LSAN_OPTIONS", "suppressions=%s:print_suppressions=0" % LIBDECOR_LEAKS)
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
    framed_by_libdecor = True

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

    def output_picture(self):
        return self.screenshot()[0]

    def find_view(self, title, process, dpi=None):
        """The main window, found on the output's picture by its surface (weston tells no
        other client where a window is)."""
        return find_main_view(self, title, process, dpi)

    def capture(self, view):
        return crop(self.output_picture(), view["rect"])

    def save(self, view, name):
        return save_picture(self.capture(view), name, self.end_timeout)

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


MUTTER_TOOLS = ("mutter", "dbus-run-session", "xhost") + screen.DISPLAY_TOOLS
KWIN_TOOLS = ("kwin_wayland", "dbus-run-session", "xhost") + screen.DISPLAY_TOOLS
# The window's surface colour, which finds its client area on the compositor's output.
SURFACE = (192, 192, 192)


def find_surface(picture, width, colour=SURFACE, below=0):
    """Where a client area of `width` pixels shows on a picture of a whole output: its
    (x, y, width, height), found as a run of `width` pixels of its surface colour (its top row)
    with no such colour just above or left of it (the frame, the title bar, the output's
    background), as tall as its left column is that colour, at row `below` or lower; None
    while there is none."""
    run = bytes(colour) * width
    stride = picture.width * 3
    for y in range(max(0, below), picture.height):
        row = picture.data[y * stride:(y + 1) * stride]
        start = row.find(run)
        while start != -1:
            x = start // 3
            if start % 3 == 0 and (y == 0 or picture.at(x, y - 1) != colour) \
                    and (x == 0 or picture.at(x - 1, y) != colour) \
                    and (x + width == picture.width or picture.at(x + width, y) != colour):
                height = 1
                while y + height < picture.height and picture.at(x, y + height) == colour:
                    height += 1
                return (x, y, width, height)
            start = row.find(run, start + 1)
    return None


def drawn_area(picture, background=(0, 0, 0)):
    """The smallest rect (x, y, width, height) that holds every pixel of the picture not of
    the background colour (a compositor's output with one window and no frame: that window);
    None when there is none."""
    empty = bytes(background) * picture.width
    stride = picture.width * 3
    rows = [y for y in range(picture.height)
            if picture.data[y * stride:(y + 1) * stride] != empty]
    if not rows:
        return None
    left, right = picture.width, 0
    for y in rows:
        row = picture.data[y * stride:(y + 1) * stride]
        pixels = [x for x in range(picture.width) if row[x * 3:x * 3 + 3] != bytes(background)]
        left, right = min(left, pixels[0]), max(right, pixels[-1] + 1)
    return (left, rows[0], right - left, rows[-1] + 1 - rows[0])


def find_picture(picture, part):
    """Where `part` shows whole, pixel for pixel, on `picture`: its (x, y, width, height), or
    None. Searched by its busiest row (the most colours), then checked row by row."""
    stride, part_stride = picture.width * 3, part.width * 3
    rows = [part.data[r * part_stride:(r + 1) * part_stride] for r in range(part.height)]
    key = max(range(part.height), key=lambda r: len({rows[r][i:i + 3]
                                                     for i in range(0, part_stride, 3)}))
    for y in range(key, picture.height - part.height + key + 1):
        line = picture.data[y * stride:(y + 1) * stride]
        start = line.find(rows[key])
        while start != -1:
            if start % 3 == 0:
                x, top = start // 3, y - key
                if x + part.width <= picture.width and all(
                        picture.data[(top + r) * stride + x * 3:
                                     (top + r) * stride + x * 3 + part_stride] == rows[r]
                        for r in range(part.height)):
                    return (x, top, part.width, part.height)
            start = line.find(rows[key], start + 1)
    return None


def descendants(pid):
    """The processes under pid, each before those under it."""
    found = []
    for task in glob.glob("/proc/%d/task/*/children" % pid):
        try:
            with open(task) as file:
                children = [int(word) for word in file.read().split()]
        except OSError:
            continue
        for child in children:
            found += [child] + descendants(child)
    return found


class Nested(Compositor):
    """A compositor whose output is a window of an Xvfb of its own, the size of the screen:
    mutter and kwin offer no headless screenshot or input a test can use without a desktop
    session around them (no wlr protocols; their D-Bus screen casts need PipeWire), but nested,
    their output is pixels on an X screen: xwd shoots it, and xdotool's pointer and keys reach
    the compositor as its own input, which it gives its Wayland clients. The compositor runs as
    a user of its own with its own runtime folder and session bus (dbus-run-session); the X
    server lets that user in.

    A view here is what the output shows of a window: {"name": its title, "rect": (x, y,
    width, height) of its client area on the output, in the output's pixels}. Mutter and kwin
    say nothing of a Wayland client's place to another program, so a main window is found on
    the output's picture by its surface (find_surface)."""

    tools = ()

    def __init__(self, *arguments, **options):
        super().__init__(*arguments, **options)
        self.display = None
        self.output_window = "root"  # until the compositor has mapped its output

    def compositor_command(self):
        raise NotImplementedError

    def start_compositor(self):
        self.display = screen.VirtualDisplay(size=self.size)
        self.display.end_timeout = self.end_timeout
        self.display.__enter__()
        if self.user is not None:
            self.display.run(["xhost", "+si:localuser:" + self.user.pw_name])
        self.home = os.path.join(self.scratch, "home")
        os.mkdir(self.home, 0o700)
        if self.user is not None:
            os.chown(self.home, self.user.pw_uid, self.user.pw_gid)
        for name, text in self.settings_files().items():
            self.write_home_file(name, text)
        env = self.compositor_environment()
        env.update(HOME=self.home, DISPLAY=self.display.env["DISPLAY"])
        env.update(self.compositor_settings())
        self.compositor = self.launch(self.name, self.as_user(
            ["dbus-run-session", "--"] + self.compositor_command(), env))
        self.wayland_display = wait_until(lambda: self.alive() and self.socket(), START_TIMEOUT,
                                          self.name + "'s Wayland socket")
        # The output's window on the X screen, once the compositor has mapped it.
        self.output_window = wait_until(lambda: self.alive() and self.top_window(),
                                        START_TIMEOUT, self.name + "'s output")
        # Keys go where the pointer is (Xvfb's focus is PointerRoot with no window manager):
        # the pointer rests on the output, in its top-left corner, away from the windows.
        self.display.xdotool("mousemove", "1", "1")

    def top_window(self):
        """The output's window: the top-level window named output_title, or None. (xdotool's
        search passes over mutter's.)"""
        tree = self.display.run(["xwininfo", "-root", "-children"])
        found = re.search(r'^\s*(0x[0-9a-f]+) "%s' % self.output_title, tree, re.MULTILINE)
        return found.group(1) if found else None

    def compositor_settings(self):
        """Environment the compositor is started with, beyond the paths."""
        return {}

    def settings_files(self):
        """Files of the compositor's home it reads its settings from: {path in it: text}."""
        return {}

    def write_home_file(self, name, text):
        path = os.path.join(self.home, name)
        folder = os.path.dirname(path)
        os.makedirs(folder, exist_ok=True)
        with open(path, "w") as file:
            file.write(text)
        if self.user is not None:
            for owned in (folder, path):
                os.chown(owned, self.user.pw_uid, self.user.pw_gid)

    def stop_compositor(self):
        """Asks the compositor to end (SIGTERM), waits for it, then ends its X server. Its
        X server gone, kwin does not end but spins: the compositor is ended first, and so is
        each process under the one started here (dbus-run-session, the bus), which a signal to
        runuser would not reach."""
        compositor = getattr(self, "compositor", None)
        if compositor is not None and compositor.poll() is None:
            for pid in reversed(descendants(compositor.pid)):
                try:
                    os.kill(pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
            try:
                compositor.wait(self.end_timeout)
            except subprocess.TimeoutExpired:
                for pid in descendants(compositor.pid):
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                compositor.kill()
                compositor.wait()
        if self.display is not None:
            display, self.display = self.display, None
            display.__exit__(None, None, None)

    def __exit__(self, *exc):
        if exc and exc[0] is not None and self.display is not None and self.display.env:
            try:
                sys.stderr.write("--- %s when the test failed: its output %s\n%s\n" % (
                    self.name, self.save_output("failed-%s-%s" % (
                        self.name, os.path.basename(self.scratch))),
                    self.output(self.compositor.log)[-4000:]))
            except (AssertionError, OSError, subprocess.SubprocessError) as error:
                sys.stderr.write("--- %s could not be looked at: %s\n" % (self.name, error))
        programs = [p for p in self.processes if p is not getattr(self, "compositor", None)]
        screen.end_processes(programs, self.end_timeout)
        self.stop_compositor()
        return super().__exit__(*exc)

    def output_picture(self):
        """The whole output, in its pixels."""
        return self.display.capture(self.output_window)

    def save_output(self, name):
        return self.display.save(self.output_window, name)

    def find_view(self, title, process, dpi=None):
        return find_main_view(self, title, process, dpi)

    def capture(self, view):
        return crop(self.output_picture(), view["rect"])

    def save(self, view, name):
        return save_picture(self.capture(view), name, self.end_timeout)

    def point(self, view, point):
        """A point of the view's client area (its pixels) on the X screen."""
        return view["rect"][0] + point[0], view["rect"][1] + point[1]

    def xdotool(self, *arguments):
        self.display.xdotool(*arguments)


def find_main_view(compositor, title, process, dpi=None):
    """The main window (its title is `title`) once its client area at dpi (by default 96
    times the output's scale) shows whole on the compositor's output_picture(): a view
    {"name": title, "rect": (x, y, width, height) on the output}."""
    width, height = window_size(dpi or round(96 * compositor.scale))

    def found():
        compositor.alive()
        if process.poll() is not None:
            raise AssertionError("the program ended early with status %d: %s"
                                 % (process.returncode, process.stderr.read().decode()))
        rect = find_surface(compositor.output_picture(), width)
        # A fractional scale can show the buffer a row short of its own height.
        return rect if rect and abs(rect[3] - height) <= 1 else None
    rect = wait_until(found, START_TIMEOUT, "%s's window on %s" % (title, compositor.name))
    return {"name": title, "rect": rect}


def crop(picture, rect):
    """The part of a picture in rect (x, y, width, height)."""
    x, y, width, height = rect
    stride = picture.width * 3
    data = b"".join(picture.data[(y + r) * stride + x * 3:(y + r) * stride + (x + width) * 3]
                    for r in range(height))
    return screen.Picture(width, height, data)


def save_picture(picture, name, timeout):
    """Keeps a picture as a PNG for a failing test (or a reader) to see; its path."""
    folder = os.environ.get("PRAVELON_WINDOW_TEST_PICTURES", tempfile.gettempdir())
    path = os.path.join(folder, name + ".png")
    ppm = b"P6\n%d %d\n255\n" % (picture.width, picture.height) + picture.data
    subprocess.run(["convert", "ppm:-", path], input=ppm, check=True, timeout=timeout)
    return path


def window_size(dpi):
    """The main window's client area at dpi, in pixels (the design's 738 x 545 at 96)."""
    return int(11070 * dpi / 1440 + 0.5), int(8175 * dpi / 1440 + 0.5)


class Mutter(Nested):
    """GNOME's compositor, mutter, as a Wayland compositor only (no Xwayland), its output a
    window of 1280 x 1024 on the Xvfb. It frames no Wayland window: libdecor does."""

    name = "mutter"
    tools = MUTTER_TOOLS
    framed_by_libdecor = True
    user_name = "pravelon-mutter"
    output_title = "mutter\""

    def compositor_command(self):
        return ["mutter", "--nested", "--wayland", "--no-x11"]

    def compositor_settings(self):
        # The nested output's size.
        return {"MUTTER_DEBUG_DUMMY_MODE_SPECS": "%dx%d" % self.size}


class Kwin(Nested):
    """KDE's compositor, kwin_wayland, its output a window on the Xvfb at that scale (1.5:
    the fractional-scale protocol's path). Debian's kwin_wayland carries a file capability
    (cap_sys_resource) that a container may not grant, and then it cannot start at all: a copy
    of the binary, which has none, runs. No lock screen, no activities; it draws no frame of
    its own without the Breeze decoration, which is not installed."""

    name = "kwin"
    tools = KWIN_TOOLS
    user_name = "pravelon-kwin"
    output_title = "KDE Wayland Compositor"

    def __init__(self, scale=1, logical=(1280, 1024), placement=None, **options):
        """An output of `logical` units at that scale: its pixels are the logical size times
        the scale, and stay so when the scale changes later (set_scale). `placement`: where
        kwin puts a new window (its Placement setting, e.g. "ZeroCornered"), by default
        centred."""
        self.logical = logical
        self.placement = placement
        size = (int(logical[0] * scale), int(logical[1] * scale))
        super().__init__(scale=scale, size=size, **options)

    def compositor_command(self):
        binary = os.path.join(self.scratch, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), binary)
        os.chmod(binary, 0o755)
        return [binary, "--x11-display", self.display.env["DISPLAY"], "--socket",
                "wayland-kwin", "--width", str(self.logical[0]), "--height",
                str(self.logical[1]), "--scale", "%g" % self.scale, "--no-lockscreen",
                "--no-kactivities"]

    def compositor_settings(self):
        # No crash handler to wait for.
        return {"KDE_DEBUG": "1"}

    def settings_files(self):
        if self.placement is None:
            return {}
        return {".config/kwinrc": "[Windows]\nPlacement=%s\n" % self.placement}

    def set_scale(self, tool, scale):
        """Changes the output's scale live through kwin's output management (`tool`:
        output_scale), as the desktop's display settings do; the output keeps its pixels."""
        said = self.run([tool, "%g" % scale]).decode().strip()
        if said != "applied":
            raise AssertionError("%s %g said %r" % (tool, scale, said))
        self.scale = scale
