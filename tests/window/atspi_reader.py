#!/usr/bin/python3
"""A screen reader's part in the accessibility tests: finds the program on the accessibility
bus with pyatspi, prints what it reads and hears as JSON lines, and does what the test asks.
Run by the system's Python (Debian's python3-pyatspi).

    atspi_reader.py APPLICATION STEP...

Steps, in order:
    tree           print the application's tree: {"tree": [node, ...]}
    wait-alert     wait until the application shows an alert
    click-alert    run the alert's button's "click"
    wait-notes     wait for the notes' text-changed event (the text put in)
    refocus        move the keyboard focus to the root window and back (xdotool), and wait for
                   the window's deactivate, activate and the button's focus events
    click          run the main window's button's "click"
    click-behind   run the main window's button's "click" while a box is up; print its states
    bad-input      call the program's objects with bad calls (python3-dbus); print the answers
    text           read the notes by lines, words and points: {"text": ...}
    states         print the main window's button's states: {"button_states": [...]}
    take-key       take the keys, as a screen reader's commands do: print {"taking_keys": true}
                   once the registry offers them, then {"took": NAME} at the first key pressed
Every event heard is printed as {"event": ...}. A step that cannot be done prints
{"error": ...} and the reader ends with status 1.
"""

import json
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# Against a hang only: the test's own timeout is the limit that matters.
HANG_LIMIT = 120.0

events = []


def say(**what):
    sys.stdout.write(json.dumps(what, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def fail(message):
    say(error=message)
    sys.exit(1)


def pump_until(condition, what):
    """Runs the events until `condition()` is true."""
    heartbeat = GLib.timeout_add(50, lambda: True)  # wakes the loop to look at the condition
    deadline = time.monotonic() + HANG_LIMIT
    try:
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                fail("still waiting for " + what)
            GLib.MainContext.default().iteration(True)
    finally:
        GLib.source_remove(heartbeat)


def on_event(event):
    source = event.source
    try:
        role, name = source.getRoleName(), source.name
    except Exception:  # the object went with its window
        role, name = None, None
    record = {"type": str(event.type), "role": role, "name": name,
              "detail1": event.detail1, "detail2": event.detail2}
    if isinstance(event.any_data, str):
        record["text"] = event.any_data
    events.append(record)
    say(event=record)


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == name:
            return app
    return None


def walk(accessible, depth=0):
    yield depth, accessible
    for index in range(accessible.childCount):
        yield from walk(accessible.getChildAtIndex(index), depth + 1)


def describe(depth, accessible):
    interfaces = accessible.get_interfaces()
    node = {"depth": depth, "role": accessible.getRoleName(), "name": accessible.name,
            "states": sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates()),
            "interfaces": sorted(interfaces)}
    attributes = accessible.getAttributes()
    if attributes:
        node["attributes"] = sorted(attributes)
    relations = {}
    for relation in accessible.getRelationSet():
        kind = pyatspi.relationToString(relation.getRelationType()).lower()
        targets = [relation.getTarget(i) for i in range(relation.getNTargets())]
        relations[kind] = [t.name for t in targets]
    if relations:
        node["relations"] = relations
    if "Text" in interfaces:
        node["text"] = accessible.queryText().getText(0, -1)
    if "Component" in interfaces:
        box = accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        node["extents"] = [box.x, box.y, box.width, box.height]
    if "Action" in interfaces:
        action = accessible.queryAction()
        node["actions"] = [action.getName(i) for i in range(action.nActions)]
    return node


def find(app, role, window_role="dialog"):
    for window in (app.getChildAtIndex(i) for i in range(app.childCount)):
        if window is not None and window.getRoleName() == window_role:
            for _, accessible in walk(window):
                if accessible.getRoleName() == role:
                    return accessible
    return None


def click(button):
    if button is None:
        fail("no button to click")
    name = button.name  # the program may be gone once it has answered
    done = button.queryAction().doAction(0)
    say(clicked=name, done=bool(done))


def heard(kind, role=None, text=None):
    return any(e["type"].startswith(kind) and (role is None or e["role"] == role)
               and (text is None or e.get("text") == text) for e in events)


def xdotool(*arguments):
    result = subprocess.run(("xdotool",) + arguments, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    if result.returncode != 0:
        fail("xdotool %s: %s" % (" ".join(arguments), result.stderr.decode(errors="replace")))
    return result.stdout.decode().split()


def refocus(app):
    frame = find(app, "dialog", "dialog")
    window = xdotool("search", "--name", "^" + frame.name.replace("(", "\\(")
                     .replace(")", "\\)") + "$")[0]
    before = len(events)
    xdotool("windowfocus", "--sync", str(root_window()))
    pump_until(lambda: heard_after(before, "window:deactivate"), "the window's deactivate event")
    before = len(events)
    xdotool("windowfocus", "--sync", window)
    pump_until(lambda: heard_after(before, "window:activate")
               and heard_after(before, "object:state-changed:focused", "push button"),
               "the window's activate and the button's focus events")


def root_window():
    out = subprocess.run(["xwininfo", "-root"], stdout=subprocess.PIPE).stdout.decode()
    for line in out.splitlines():
        if "Window id:" in line:
            return int(line.split("Window id:")[1].split()[0], 16)
    fail("no root window")


def heard_after(start, kind, role=None):
    return any(e["type"].startswith(kind) and (role is None or e["role"] == role)
               for e in events[start:])


def bad_input(app):
    """Calls that a well-behaved reader never makes; each must get an error reply (or a
    harmless answer), and the program must go on answering."""
    import dbus
    bus = dbus.bus.BusConnection(a11y_address())
    name = None
    for peer, path in bus.call_blocking("org.a11y.atspi.Registry",
                                        "/org/a11y/atspi/accessible/root",
                                        "org.a11y.atspi.Accessible", "GetChildren", "", (),
                                        timeout=HANG_LIMIT):
        found = bus.call_blocking(peer, path, "org.freedesktop.DBus.Properties", "Get", "ss",
                                  ("org.a11y.atspi.Accessible", "Name"), timeout=HANG_LIMIT)
        if str(found) == app.name:
            name = str(peer)
    if not name:
        fail("no bus name for the application")
    calls = [
        ("no such object", "/org/a11y/atspi/accessible/nothing", "org.a11y.atspi.Accessible",
         "GetRole", "", ()),
        ("a node past the last", "/org/a11y/atspi/accessible/window0_99",
         "org.a11y.atspi.Accessible", "GetRole", "", ()),
        ("a wrong signature", "/org/a11y/atspi/accessible/window0_0",
         "org.a11y.atspi.Accessible", "GetChildAtIndex", "s", ("one",)),
        ("no such method", "/org/a11y/atspi/accessible/window0_0", "org.a11y.atspi.Accessible",
         "Explode", "", ()),
        ("no such interface", "/org/a11y/atspi/accessible/window0_0", "org.example.Nothing",
         "GetRole", "", ()),
        ("an action on a text", "/org/a11y/atspi/accessible/window0_1",
         "org.a11y.atspi.Action", "DoAction", "i", (0,)),
        ("no such property", "/org/a11y/atspi/accessible/window0_0",
         "org.freedesktop.DBus.Properties", "Get", "ss", ("org.a11y.atspi.Accessible", "Colour")),
        ("a child out of range", "/org/a11y/atspi/accessible/window0_0",
         "org.a11y.atspi.Accessible", "GetChildAtIndex", "i", (-5,)),
        ("an unknown coordinate type", "/org/a11y/atspi/accessible/window0_1",
         "org.a11y.atspi.Component", "GetExtents", "u", (7,)),
        ("no such method of Properties", "/org/a11y/atspi/accessible/window0_0",
         "org.freedesktop.DBus.Properties", "Frob", "", ()),
        ("no such method of Action", "/org/a11y/atspi/accessible/window0_%d" % button_node(app),
         "org.a11y.atspi.Action", "Frob", "", ()),
        ("introspection", "/org/a11y/atspi/accessible/window0_%d" % button_node(app),
         "org.freedesktop.DBus.Introspectable", "Introspect", "", ()),
    ]
    for what, path, interface, member, signature, arguments in calls:
        try:
            answer = bus.call_blocking(name, path, interface, member, signature, arguments,
                                       timeout=HANG_LIMIT)
            say(bad_input=what, answer=str(answer))
        except dbus.exceptions.DBusException as error:
            say(bad_input=what, error_name=error.get_dbus_name())
    # A caller that goes away before its answer.
    gone = dbus.bus.BusConnection(a11y_address())
    gone.call_async(name, "/org/a11y/atspi/accessible/window0_0", "org.a11y.atspi.Accessible",
                    "GetChildren", "", (), None, None)
    gone.close()
    role = bus.call_blocking(name, "/org/a11y/atspi/accessible/window0_0",
                             "org.a11y.atspi.Accessible", "GetRole", "", (), timeout=HANG_LIMIT)
    say(still_answering=int(role))


def read_text(app):
    """The notes as a reader reviewing the screen reads them."""
    notes = max((a for _, a in walk(app.getChildAtIndex(0)) if a.getRoleName() == "label"),
                key=lambda a: a.queryText().characterCount)
    text = notes.queryText()
    count = text.characterCount
    lines, offset = [], 0
    while offset < count:
        line, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
        if end <= offset:
            fail("the line at %d ends at %d" % (offset, end))
        box = text.getRangeExtents(start, end, pyatspi.WINDOW_COORDS)
        lines.append({"text": line, "start": start, "end": end,
                      "extents": [box[0], box[1], box[2], box[3]]})
        offset = end
    first = text.getCharacterExtents(1, pyatspi.WINDOW_COORDS)
    middle = (first[0] + first[2] // 2, first[1] + first[3] // 2)
    screen = text.getCharacterExtents(1, pyatspi.DESKTOP_COORDS)
    words = [text.getTextAtOffset(o, pyatspi.TEXT_BOUNDARY_WORD_START)[0] for o in (1, 4)]
    string = list(notes.queryText().getStringAtOffset(5, pyatspi.TEXT_GRANULARITY_WORD))
    say(text={"lines": lines, "first_character": list(first), "screen_character": list(screen),
              "motto": read_motto(app),
              "offset_at_middle": text.getOffsetAtPoint(middle[0], middle[1],
                                                        pyatspi.WINDOW_COORDS),
              "words": words, "string_at_5": string,
              "component": list(notes.queryComponent().getExtents(pyatspi.WINDOW_COORDS))})


def read_motto(app):
    """The motto, drawn across several labels, as mouse review finds it: its lines, where each
    is, the offset and the object found at each line's middle."""
    motto = next(a for _, a in walk(app.getChildAtIndex(0)) if a.name.startswith("Gruppo"))
    text = motto.queryText()
    parent = motto.parent.queryComponent()
    lines, offset = [], 0
    while offset < text.characterCount:
        line, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
        if end <= offset:
            fail("the motto's line at %d ends at %d" % (offset, end))
        x, y, width, height = text.getRangeExtents(start, end, pyatspi.WINDOW_COORDS)
        middle = (x + width // 2, y + height // 2)
        found = parent.getAccessibleAtPoint(middle[0], middle[1], pyatspi.WINDOW_COORDS)
        lines.append({"text": line, "start": start, "end": end,
                      "extents": [x, y, width, height],
                      "offset_at_middle": text.getOffsetAtPoint(middle[0], middle[1],
                                                                pyatspi.WINDOW_COORDS),
                      "found_at_middle": found.name if found is not None else None})
        offset = end
    return {"lines": lines, "name": motto.name,
            "component": list(motto.queryComponent().getExtents(pyatspi.WINDOW_COORDS))}


def button_node(app):
    """The button's place in the main window's tree, as its path numbers it."""
    window = next(app.getChildAtIndex(i) for i in range(app.childCount))
    for n, (_, accessible) in enumerate(walk(window)):
        if accessible.getRoleName() == "push button":
            return n
    fail("no button")


def take_key():
    """Takes every key the registry offers until one is pressed; says its name."""
    took, released = [], []

    def on_key(event):
        (took if event.type == pyatspi.KEY_PRESSED_EVENT else released).append(
            event.event_string)
        return True  # taken: the window does not get it
    kinds = (pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT)
    pyatspi.Registry.registerKeystrokeListener(on_key, kind=kinds, synchronous=True,
                                               preemptive=True)
    say(taking_keys=True)
    # The press and its release, before the keys are let go.
    pump_until(lambda: took and released, "a key pressed and released")
    pyatspi.Registry.deregisterKeystrokeListener(on_key, kind=kinds)
    say(took=took[0])


def a11y_address():
    import dbus
    session = dbus.SessionBus()
    return str(session.call_blocking("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                     "GetAddress", "", (), timeout=HANG_LIMIT))


def main():
    if len(sys.argv) < 3:
        fail("usage: atspi_reader.py APPLICATION STEP...")
    name, steps = sys.argv[1], sys.argv[2:]
    pyatspi.Registry.registerEventListener(
        on_event, "focus:", "object:state-changed:focused", "window:activate",
        "window:deactivate", "object:text-changed")
    app = pump_until(lambda: application(name), "the application %s on the bus" % name)
    say(found=name)
    for step in steps:
        if step == "tree":
            say(tree=[describe(depth, a) for window in
                      (app.getChildAtIndex(i) for i in range(app.childCount))
                      for depth, a in walk(window)])
        elif step == "wait-alert":
            pump_until(lambda: find(app, "alert", "alert") is not None, "the alert")
        elif step == "click-alert":
            click(find(app, "push button", "alert"))
        elif step == "wait-notes":
            pump_until(lambda: heard("object:text-changed:insert", "label"),
                       "the notes' text-changed event")
        elif step == "refocus":
            refocus(app)
        elif step == "click":
            click(find(app, "push button"))
        elif step == "click-behind":
            button = find(app, "push button")
            say(behind_the_box=sorted(pyatspi.stateToString(s)
                                      for s in button.getState().getStates()))
            click(button)
        elif step == "bad-input":
            bad_input(app)
        elif step == "text":
            read_text(app)
        elif step == "states":
            say(button_states=sorted(pyatspi.stateToString(s) for s in
                                     find(app, "push button").getState().getStates()))
        elif step == "take-key":
            take_key()
        else:
            fail("no step " + step)
        say(done=step)


if __name__ == "__main__":
    main()
