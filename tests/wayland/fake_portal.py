#!/usr/bin/python3
"""A stand-in for the desktop portal on the session bus: owns org.freedesktop.portal.Desktop and
serves org.freedesktop.portal.Settings (ReadAll, Read, SettingChanged) from the settings given.
Run by the system's Python (python3-dbus). Prints "ready" once the name is owned, then takes one
JSON command a line on standard input, answering each with "done":

    ["set", NAMESPACE, KEY, SIGNATURE, VALUE]   the setting changed, and SettingChanged sent
    ["spoof", NAMESPACE, KEY, SIGNATURE, VALUE] SettingChanged sent by another connection of
                                                the bus, the portal's settings unchanged

    fake_portal.py SETTINGS_JSON [--stuck]   ({"namespace": {"key": [signature, value]}})

With --stuck it takes the calls and never answers them.
"""

import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PATH = "/org/freedesktop/portal/desktop"
SETTINGS = "org.freedesktop.portal.Settings"
TYPES = {"b": dbus.Boolean, "u": dbus.UInt32, "i": dbus.Int32, "d": dbus.Double,
         "s": dbus.String}


def typed(signature, value):
    return TYPES[signature](value, variant_level=1)


class Settings(dbus.service.Object):
    def __init__(self, bus, settings, stuck):
        super().__init__(bus, PATH)
        self.stuck = stuck
        self.unanswered = []
        self.settings = {space: {key: typed(*value) for key, value in keys.items()}
                         for space, keys in settings.items()}

    @dbus.service.method(SETTINGS, in_signature="as", out_signature="a{sa{sv}}",
                         async_callbacks=("reply", "error"))
    def ReadAll(self, namespaces, reply, error):
        if self.stuck:
            self.unanswered.append(reply)
            return
        reply(dbus.Dictionary({space: dbus.Dictionary(keys, signature="sv")
                               for space, keys in self.settings.items()
                               if not namespaces or space in namespaces}, signature="sa{sv}"))

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        return self.settings[namespace][key]

    @dbus.service.signal(SETTINGS, signature="ssv")
    def SettingChanged(self, namespace, key, value):
        pass


class Spoofer(dbus.service.Object):
    """The same signal from a connection that is not the portal's."""

    @dbus.service.signal(SETTINGS, signature="ssv")
    def SettingChanged(self, namespace, key, value):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    settings = Settings(bus, json.loads(sys.argv[1]), "--stuck" in sys.argv[2:])
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus, do_not_queue=True)
    spoofer = Spoofer(dbus.bus.BusConnection(dbus.bus.BUS_SESSION), PATH)
    loop = GLib.MainLoop()

    def command(source, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        what, space, key, signature, value = json.loads(line)
        if what == "set":
            settings.settings.setdefault(space, {})[key] = typed(signature, value)
            settings.SettingChanged(space, key, typed(signature, value))
        else:
            spoofer.SettingChanged(space, key, typed(signature, value))
        print("done", flush=True)
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
    print("ready", flush=True)
    loop.run()
    del name


if __name__ == "__main__":
    main()
