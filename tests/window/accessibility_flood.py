#!/usr/bin/python3
"""Clients that flood the program on the accessibility bus: each sends its calls one after the
other without waiting for an answer, and reads none until all are sent. Run by the system's
Python (python3-dbus). Prints one JSON line: {"sent": calls sent in all}.

    accessibility_flood.py BUS_ADDRESS APPLICATION_NAME CLIENTS CALLS
"""

import json
import sys

import dbus
import dbus.lowlevel


def main():
    address, application, clients, calls = sys.argv[1], sys.argv[2], int(sys.argv[3]), \
        int(sys.argv[4])
    finder = dbus.bus.BusConnection(address)
    name = None
    for peer, path in finder.call_blocking("org.a11y.atspi.Registry",
                                           "/org/a11y/atspi/accessible/root",
                                           "org.a11y.atspi.Accessible", "GetChildren", "", (),
                                           timeout=120):
        found = finder.call_blocking(peer, path, "org.freedesktop.DBus.Properties", "Get", "ss",
                                     ("org.a11y.atspi.Accessible", "Name"), timeout=120)
        if str(found) == application:
            name = str(peer)
    if not name:
        print(json.dumps({"error": "no application " + application}))
        sys.exit(1)
    connections = [dbus.bus.BusConnection(address) for _ in range(clients)]
    sent = 0
    for _ in range(calls):
        for connection in connections:
            call = dbus.lowlevel.MethodCallMessage(name, "/org/a11y/atspi/accessible/window0_13",
                                                   "org.a11y.atspi.Text", "GetText")
            call.append(0, -1, signature="ii")
            connection.send_message(call)
            sent += 1
    for connection in connections:
        connection.flush()
    print(json.dumps({"sent": sent}), flush=True)
    # The clients stay, their answers unread, until the test has looked at the program.
    sys.stdin.read()


if __name__ == "__main__":
    main()
