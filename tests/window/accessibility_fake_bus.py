#!/usr/bin/python3
"""A stand-in for the accessibility bus's launcher on the session bus: owns org.a11y.Bus and
answers GetAddress with the address given, whatever it is. Run by the system's Python
(python3-dbus). Prints "ready" once the name is owned.

    accessibility_fake_bus.py ADDRESS
"""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


class Launcher(dbus.service.Object):
    def __init__(self, bus, address):
        super().__init__(bus, "/org/a11y/bus")
        self.address = address

    @dbus.service.method("org.a11y.Bus", in_signature="", out_signature="s")
    def GetAddress(self):
        return self.address


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName("org.a11y.Bus", bus, do_not_queue=True)
    launcher = Launcher(bus, sys.argv[1])
    print("ready", flush=True)
    GLib.MainLoop().run()
    del name, launcher


if __name__ == "__main__":
    main()
