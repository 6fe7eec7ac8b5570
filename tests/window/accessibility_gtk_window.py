#!/usr/bin/python3
"""A GTK 3 window of the main window's texts, built from its accessible tree (the layout that
pravelon_layout writes): what a toolkit's window of the same content gives a screen reader, to
hold the program's speech against. A dialog, as the program's window is; "Esci" ends it with 0.
Run by the system's Python (python3-gi, gir1.2-gtk-3.0).

    accessibility_gtk_window.py LAYOUT.json NOTES.txt
"""

import json
import sys

import gi

gi.require_version("Atk", "1.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Atk, Gtk  # noqa: E402


def main():
    with open(sys.argv[1], encoding="utf-8") as layout:
        tree = json.load(layout)["accessible"]
    with open(sys.argv[2], encoding="utf-8") as notes_file:
        notes = notes_file.read()
    window = Gtk.Window(title=tree[0]["name"])
    window.get_accessible().set_role(Atk.Role.DIALOG)
    window.connect("destroy", Gtk.main_quit)
    containers = {0: Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=4)}
    window.add(containers[0])
    widgets = {}
    button = None
    for n, node in enumerate(tree[1:], start=1):
        role, name = node["role"], node["name"]
        if role == "grouping":
            # A frame named by its heading is the toolkit's frame with that label.
            widget = Gtk.Frame(label=name or None)
            inner = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=2)
            widget.add(inner)
            containers[n] = inner
        elif role == "image":
            widget = Gtk.Image.new_from_icon_name("image-missing", Gtk.IconSize.DIALOG)
            widget.get_accessible().set_name(name)
        elif role == "push_button":
            widget = button = Gtk.Button(label=name)
            widget.connect("clicked", lambda *_: Gtk.main_quit())
        else:
            widget = Gtk.Label(label=notes if node["control"] == "ScrittaNoteGenerali" else name)
            widget.set_xalign(0)
            if role == "heading":
                widget.get_accessible().set_role(Atk.Role.HEADING)
        widgets[n] = widget
        parent = node["parent"]
        # The frame's heading is its label: not a second time inside it.
        if parent in containers and not (role == "heading" and tree[parent]["role"] == "grouping"
                                          and tree[parent]["name"] == name):
            containers[parent].add(widget)
    for n, node in enumerate(tree):
        if node.get("labelled_by") is not None and tree[n]["role"] == "text":
            label = widgets.get(node["labelled_by"])
            if isinstance(label, Gtk.Label):
                label.set_mnemonic_widget(widgets[n])
    window.show_all()
    button.grab_focus()
    Gtk.main()


if __name__ == "__main__":
    main()
