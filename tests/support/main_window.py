"""The main window as the window tests of both systems expect it: its title, its colours and
where its controls are."""

MAIN_TITLE = "Pravelon (Installatore Universale)"
MAIN_TITLE_PATTERN = r"^Pravelon \(Installatore Universale\)$"

WINDOW = (192, 192, 192)
LIGHT_BOX = (224, 224, 224)
BUTTON_FACE = (180, 180, 180)
BLUE = (0, 0, 255)
BLACK = (0, 0, 0)

# The window's layout in twips: (left, top, width, height), in client coordinates.
CLIENT = (0, 0, 11070, 8175)
FRAME1 = (7620, 870, 3360, 1740)
FRAME2 = (45, 870, 7590, 1740)
LOGO = (45 + 105, 870 + 120, 3420, 1500)
BUTTON = (4746, 6975, 1488, 912)
LABEL1 = (1410, 3720, 8175, 420)
NOTES = (1410, 4140, 8175, 2370)
BANNER = (983, 0, 8970 + 135, 990)
# Stretches where nothing but the window's own surface shows.
PLAIN_AREAS = [
    (150, 2700, 1150, 400),    # left of the title, below the frames
    (150, 6600, 4400, 1400),   # below the notes, left of the button
    (9800, 2700, 1200, 5400),  # right of the notes
]
