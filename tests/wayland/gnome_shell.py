"""GNOME Shell as a headless Wayland compositor for the window tests: `gnome-shell --headless
--wayland --no-x11 --virtual-monitor WxH`, as the compositors' user, on a session bus and a
system bus of its own (a private dbus-daemon: the shell wants one), its settings in a key file
of its home. A small extension of the test's own turns the shell's unsafe mode on, so that the
test reads the windows through org.gnome.Shell.Eval, takes screenshots through
org.gnome.Shell.Screenshot and presses keys through a virtual keyboard of Clutter's.
"""

import json
import os
import shutil
import subprocess

import screen
from compositors import Compositor, START_TIMEOUT
from screen import wait_until

TOOLS = ("gnome-shell", "dbus-daemon", "dbus-run-session", "gdbus", "convert")
EXTENSION = "pravelon-tests@kov.it"
EXTENSION_CODE = """\
// Unsafe mode, for the tests' Eval, screenshots and input.
function init() {}
function enable() { global.context.unsafe_mode = true; }
function disable() {}
"""
SYSTEM_BUS_CONFIG = """\
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
"""

# The windows as the shell has them: title, type (Meta.WindowType: 0 normal, 3 dialog, 4 modal
# dialog), the title of the window it belongs to, the frame's and the buffer's rectangles on
# the stage, in logical units.
WINDOWS_JS = """global.get_window_actors().map(actor => {
    const w = actor.meta_window, frame = w.get_frame_rect(), buffer = w.get_buffer_rect();
    const parent = w.get_transient_for();
    return {title: w.get_title(), type: w.get_window_type(), pid: w.get_pid(),
            parent: parent ? parent.get_title() : null, focused: w.has_focus(),
            frame: [frame.x, frame.y, frame.width, frame.height],
            buffer: [buffer.x, buffer.y, buffer.width, buffer.height]};
})"""


class GnomeShell(Compositor):
    """gnome-shell with one virtual monitor of that size (in its own pixels) at that scale."""

    name = "gnome-shell"
    tools = TOOLS
    end_timeout = 30.0
    framed_by_libdecor = True

    def __init__(self, *arguments, xwayland=False, **options):
        """With `xwayland`, the shell runs Xwayland for X clients, as a desktop session does."""
        super().__init__(*arguments, **options)
        self.xwayland = xwayland
        self.xauthority = None

    def start_compositor(self):
        self.home = os.path.join(self.scratch, "home")
        extension = os.path.join(self.home, ".local", "share", "gnome-shell", "extensions",
                                 EXTENSION)
        os.makedirs(extension)
        with open(os.path.join(extension, "metadata.json"), "w") as file:
            json.dump({"uuid": EXTENSION, "name": "Pravelon tests", "shell-version": ["43"],
                       "description": "Unsafe mode for the window tests"}, file)
        with open(os.path.join(extension, "extension.js"), "w") as file:
            file.write(EXTENSION_CODE)
        settings = os.path.join(self.home, ".config", "glib-2.0", "settings")
        os.makedirs(settings)
        with open(os.path.join(settings, "keyfile"), "w") as file:
            file.write("[org/gnome/shell]\nenabled-extensions=['%s']\n" % EXTENSION +
                       "welcome-dialog-last-shown-version='999'\n")
        self.system_bus = os.path.join(self.home, "system_bus")
        with open(os.path.join(self.scratch, "system.conf"), "w") as file:
            file.write(SYSTEM_BUS_CONFIG % self.system_bus)
        self.session_file = os.path.join(self.home, "session-bus")
        if self.user is not None:
            for folder, _, files in os.walk(self.home):
                shutil.chown(folder, self.user.pw_uid, self.user.pw_gid)
                for name in files:
                    shutil.chown(os.path.join(folder, name), self.user.pw_uid, self.user.pw_gid)
        self.env_of_shell = self.compositor_environment()
        self.env_of_shell.update(HOME=self.home, GSETTINGS_BACKEND="keyfile",
                                 XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                                 XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                                 DBUS_SYSTEM_BUS_ADDRESS="unix:path=" + self.system_bus,
                                 NO_AT_BRIDGE="1")
        system = self.launch("system-bus", self.as_user(
            ["dbus-daemon", "--nofork", "--config-file=" + os.path.join(self.scratch,
                                                                        "system.conf")],
            self.env_of_shell))
        def system_bus_there():
            if system.poll() is not None:
                raise AssertionError("the system bus ended with status %d: %s"
                                     % (system.returncode, self.output(system.log)))
            return os.path.exists(self.system_bus)
        wait_until(system_bus_there, START_TIMEOUT, "the system bus")
        self.wayland_display = "wayland-gnome"
        width, height = self.size
        shell = ("echo \"$DBUS_SESSION_BUS_ADDRESS\" >%s.part && mv %s.part %s && exec "
                 "gnome-shell --headless --wayland %s--wayland-display %s "
                 "--virtual-monitor %dx%d" % (self.session_file, self.session_file,
                                              self.session_file,
                                              "" if self.xwayland else "--no-x11 ",
                                              self.wayland_display, width, height))
        self.compositor = self.launch("gnome-shell", self.as_user(
            ["dbus-run-session", "--", "sh", "-c", shell], self.env_of_shell))
        wait_until(lambda: self.alive() and self.socket(), START_TIMEOUT,
                   "gnome-shell's Wayland socket")
        self.session_bus = wait_until(lambda: self.alive() and os.path.exists(self.session_file)
                                      and open(self.session_file).read().strip(),
                                      START_TIMEOUT, "gnome-shell's session bus")
        wait_until(lambda: self.alive() and self.eval_quietly(
            "!Main.layoutManager._startingUp && global.context.unsafe_mode") is True,
            START_TIMEOUT, "gnome-shell started, in unsafe mode")
        if self.scale != 1:
            self.set_scale(self.scale)
        # The desktop as a user finds it after the start: no overview, no banner over it.
        self.eval("Main.overview.hide(); Main.messageTray._bannerBin.hide(); true")
        wait_until(lambda: self.eval("Main.overview.visible") is False, START_TIMEOUT,
                   "the overview to go")
        # The seat's keyboard, there from before the program starts: a client binds a keyboard
        # only when the seat has one.
        self.eval("""(() => {
            const Clutter = imports.gi.Clutter;
            global._pravelonKeyboard = Clutter.get_default_backend().get_default_seat()
                .create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
            return true; })()""")

    def x_display(self):
        """The shell's Xwayland display, once it answers; its authority file in
        self.xauthority."""
        display = wait_until(lambda: self.eval("imports.gi.GLib.getenv('DISPLAY')"),
                             START_TIMEOUT, "the shell's X display")
        self.xauthority = self.eval("imports.gi.GLib.getenv('XAUTHORITY')")
        env = dict(self.env, DISPLAY=display)
        if self.xauthority:
            env["XAUTHORITY"] = self.xauthority
        wait_until(lambda: subprocess.run(["xdpyinfo"], env=env, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL,
                                          timeout=self.end_timeout).returncode == 0,
                   START_TIMEOUT, "Xwayland on " + display)
        return display

    def gdbus(self, *arguments, check=True):
        env = dict(self.env_of_shell, DBUS_SESSION_BUS_ADDRESS=self.session_bus)
        result = subprocess.run(self.as_user(["gdbus", "call", "--session"] + list(arguments),
                                             env),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=self.end_timeout)
        if result.returncode != 0:
            if not check:
                return None
            raise AssertionError("gdbus %s failed: %s" % (arguments, result.stderr.decode()))
        return result.stdout.decode().strip()

    def eval_quietly(self, code):
        """What the shell's JavaScript gives for the code (through JSON); None on failure."""
        answer = self.gdbus("--dest", "org.gnome.Shell", "--object-path", "/org/gnome/Shell",
                            "--method", "org.gnome.Shell.Eval", code, check=False)
        if answer is None or not answer.startswith("(true, "):
            return None
        # (true, 'TEXT'): the text as GVariant prints a string.
        text = answer[len("(true, '"):-2].encode().decode("unicode_escape")
        return json.loads(text) if text else None

    def eval(self, code):
        value = self.eval_quietly(code)
        if value is None:
            raise AssertionError("Eval failed: %s: %s" % (code, self.output(self.compositor.log)))
        return value

    def set_scale(self, scale):
        """The monitor at that scale, through mutter's display configuration."""
        state = self.gdbus("--dest", "org.gnome.Mutter.DisplayConfig", "--object-path",
                           "/org/gnome/Mutter/DisplayConfig", "--method",
                           "org.gnome.Mutter.DisplayConfig.GetCurrentState")
        serial = state.split(",")[0].strip("(").split()[-1]
        connector = state.split("'")[1]
        mode = next(part for part in state.split("'") if "@" in part)
        config = "[(0, 0, %s, uint32 0, true, [('%s', '%s', @a{sv} {})])]" % (
            float(scale), connector, mode)
        self.gdbus("--dest", "org.gnome.Mutter.DisplayConfig", "--object-path",
                   "/org/gnome/Mutter/DisplayConfig", "--method",
                   "org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig", serial, "1", config,
                   "{}")
        wait_until(lambda: self.eval("global.display.get_monitor_scale(0)") == scale,
                   START_TIMEOUT, "the monitor at scale %s" % scale)

    def windows(self):
        return self.eval(WINDOWS_JS)

    def find_window(self, title, process):
        def found():
            self.alive()
            if process.poll() is not None:
                raise AssertionError("the program ended early with status %d: %s"
                                     % (process.returncode, process.stderr.read().decode()))
            return next((w for w in self.windows() if w["title"] == title), None)
        return wait_until(found, START_TIMEOUT, "a window named " + title)

    def window(self, title):
        return next((w for w in self.windows() if w["title"] == title), None)

    def screenshot_png(self, path):
        """The whole stage, in the monitor's pixels."""
        shot = os.path.join(self.home, "shot.png")
        self.gdbus("--dest", "org.gnome.Shell.Screenshot", "--object-path",
                   "/org/gnome/Shell/Screenshot", "--method",
                   "org.gnome.Shell.Screenshot.Screenshot", "false", "false", shot)
        shutil.copyfile(shot, path)
        return path

    def capture(self, area):
        """An area of the stage (x, y, width, height as the windows' rectangles give them)."""
        path = self.screenshot_png(os.path.join(self.scratch, "capture.png"))
        x, y, width, height = area
        ppm = subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                              "+repage", "-depth", "8", "ppm:-"], stdout=subprocess.PIPE,
                             check=True, timeout=self.end_timeout).stdout
        return screen.ppm_picture(ppm)

    def key(self, name):
        """A press and release of a key (Clutter's key name, e.g. Return) on a virtual
        keyboard of the shell's seat."""
        self.eval("""(() => {
            const Clutter = imports.gi.Clutter;
            const time = imports.gi.GLib.get_monotonic_time();
            for (const state of [Clutter.KeyState.PRESSED, Clutter.KeyState.RELEASED])
                global._pravelonKeyboard.notify_keyval(time, Clutter.KEY_%s, state);
            return true; })()""" % name)

    def stop_compositor(self):
        if self.eval_quietly("imports.gi.Meta.exit(imports.gi.Meta.ExitCode.SUCCESS); true") is None:
            self.compositor.terminate()
