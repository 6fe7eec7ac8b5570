"""The main window as the window tests of both systems expect it: its title, its colours and
where its controls are, all taken from the program's own window table. The build's
`pravelon_layout FILE` writes that table as JSON; PRAVELON_LAYOUT names the file (ctest sets it
and writes the file before the window tests run)."""

import json
import os
import re


def _load():
    path = os.environ.get("PRAVELON_LAYOUT")
    if not path:
        raise RuntimeError("PRAVELON_LAYOUT is not set: it names the JSON file that "
                           "`pravelon_layout FILE` writes (ctest sets it)")
    try:
        with open(path, encoding="utf-8") as file:
            return json.load(file)
    except (OSError, ValueError) as error:
        raise RuntimeError("the window's layout %s cannot be read: %s" % (path, error)) from error


LAYOUT = _load()


def control(name, index=None):
    """The control of this name (and index) in the program's table."""
    for entry in LAYOUT["controls"]:
        if entry["name"] == name and entry["index"] == index:
            return entry
    raise KeyError("the window has no control %s%s"
                   % (name, "" if index is None else "(%d)" % index))


def client_rect(name, index=None):
    """A control's (left, top, width, height) in twips, in client coordinates."""
    return tuple(control(name, index)["client_rect"])


def title_pattern(title):
    """xdotool's pattern for exactly that title."""
    return "^" + re.sub(r"([\\.^$*+?()\[\]{}|])", r"\\\1", title) + "$"


MAIN_TITLE = LAYOUT["caption"]
MAIN_TITLE_PATTERN = title_pattern(MAIN_TITLE)

WINDOW = tuple(LAYOUT["background"])
LIGHT_BOX = tuple(control("Label1")["background"])
BUTTON_FACE = tuple(control("TastoChiudi")["background"])
BLUE = tuple(control("ScrittaKOVGroup", 101)["text_colour"])
BLACK = tuple(control("ScrittaKOVGroup", 103)["text_colour"])

# The window's layout in twips: (left, top, width, height), in client coordinates.
CLIENT = (0, 0, LAYOUT["client_width"], LAYOUT["client_height"])
FRAME1 = client_rect("Frame1")
FRAME2 = client_rect("Frame2")
LOGO = client_rect("LogoKOVG")
BUTTON = client_rect("TastoChiudi")
LABEL1 = client_rect("Label1")
NOTES = client_rect("ScrittaNoteGenerali")


def _banner():
    """The band the three banner members share: from the client area's top, across all three,
    as tall as one member."""
    members = [client_rect(entry["name"], entry["index"]) for entry in LAYOUT["controls"]
               if entry["name"] == "ScrittaKOVGroup"]
    left = min(x for x, _, _, _ in members)
    right = max(x + width for x, _, width, _ in members)
    return (left, 0, right - left, members[0][3])


BANNER = _banner()

# Stretches where nothing but the window's own surface shows.
PLAIN_AREAS = [
    (150, 2700, 1150, 400),    # left of the title, below the frames
    (150, 6600, 4400, 1400),   # below the notes, left of the button
    (9800, 2700, 1200, 5400),  # right of the notes
]


def _overlap(a, b):
    return (a[0] < b[0] + b[2] and b[0] < a[0] + a[2]
            and a[1] < b[1] + b[3] and b[1] < a[1] + a[3])


for _area in PLAIN_AREAS:
    for _entry in LAYOUT["controls"]:
        if _overlap(_area, _entry["visible_rect"]):
            raise RuntimeError("the plain area %s meets the control %s" % (_area, _entry["name"]))
