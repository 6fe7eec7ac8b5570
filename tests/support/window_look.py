"""What the main window looks like at a DPI, checked on a screenshot of its client area by the
window tests of both systems: its controls where the table puts them, the 96-DPI design scaled
by dpi / 96 (borders, frame lines, the focus mark, the button's icon, the logo filling its box),
and the eight lines of notes whole."""

from main_window import (BANNER, BLACK, BLUE, BUTTON, BUTTON_FACE, CLIENT, FRAME1, FRAME2,
                         LABEL1, LIGHT_BOX, LOGO, NOTES, PLAIN_AREAS, WINDOW)
from screen import inset, pixel_rect, pixels, text_lines

# The DPIs the window tests try: below 96, 96 itself, and the usual scales up to three times.
LINUX_DPIS = (72, 96, 120, 144, 192, 288)
WINE_DPIS = (96, 144, 192)

SHADOW = (128, 128, 128)
DARK_SHADOW = (64, 64, 64)
WHITE = (255, 255, 255)
LIGHT = (223, 223, 223)


# The notes' font: 11.25 points, 15 pixels at 96 DPI, in twips (20 to the point).
NOTES_FONT_TWIPS = 225


def scaled(pixels_at_96, dpi):
    """A length of the look at dpi, given in pixels at 96 DPI: rounded, at least one pixel."""
    return max(1, (2 * pixels_at_96 * dpi + 96) // 192)


def client_size(dpi):
    return pixels(CLIENT[2], dpi), pixels(CLIENT[3], dpi)


def notes_lines(picture, dpi):
    """The lines of text in the notes box: runs of rows with dark pixels, where a run too short
    to be a line (an accent standing over its capital) belongs to the line just below it. At
    some DPIs the lines lie as close to each other as an accent to its letter."""
    box = inset(pixel_rect(NOTES, dpi), scaled(2, dpi))
    font = pixels(NOTES_FONT_TWIPS, dpi)
    lines = []
    pending = None
    for run in text_lines(picture.dark_rows(box), gap=0):
        if pending and run[0] - pending[1] <= scaled(3, dpi):
            run = [pending[0], run[1]]
        pending = None
        if run[1] - run[0] + 1 < font / 3:
            pending = run
        else:
            lines.append(run)
    return lines + ([pending] if pending else [])


def notes_shown(picture, dpi):
    return bool(picture.dark_rows(inset(pixel_rect(NOTES, dpi), scaled(3, dpi))))


def runs(colours):
    """(colour, length) of the runs of equal colours, in order."""
    result = []
    for colour in colours:
        if result and result[-1][0] == colour:
            result[-1][1] += 1
        else:
            result.append([colour, 1])
    return [tuple(run) for run in result]


def column(picture, x, y0, y1):
    step = 1 if y1 >= y0 else -1
    return [picture.at(x, y) for y in range(y0, y1, step)]


def row(picture, y, x0, x1):
    step = 1 if x1 >= x0 else -1
    return [picture.at(x, y) for x in range(x0, x1, step)]


def focus_dots(picture, dpi):
    """The runs of black along the top row of the button's focus mark."""
    x, y, width, _ = pixel_rect(BUTTON, dpi)
    inside = scaled(4, dpi)
    return [length for colour, length in runs(row(picture, y + inside, x + inside,
                                                  x + width - inside)) if colour == BLACK]


def focus_mark(picture, dpi=96):
    """How many dots of the button's focus mark show on the top of its ring, 4 pixels in."""
    return len(focus_dots(picture, dpi))


def button_centre(dpi=96):
    x, y, width, height = pixel_rect(BUTTON, dpi)
    return x + width // 2, y + height // 2


def check_look(test, picture, dpi, context):
    """Every check of the window's look at dpi, on a picture of its whole client area."""
    width, height = client_size(dpi)
    test.assertEqual((picture.width, picture.height), (width, height), context)
    for area in PLAIN_AREAS:
        test.assertEqual(picture.share_of(pixel_rect(area, dpi), WINDOW), 1.0,
                         "window surface %s %s" % (area, context))
    border = scaled(2, dpi)
    test.assertGreater(picture.share_of(inset(pixel_rect(LABEL1, dpi), border + 1), LIGHT_BOX),
                       0.5, "Label1 " + context)
    test.assertGreater(picture.share_of(inset(pixel_rect(NOTES, dpi), border + 1), LIGHT_BOX),
                       0.5, "ScrittaNoteGenerali " + context)
    test.assertGreater(picture.share_of(inset(pixel_rect(BUTTON, dpi), scaled(4, dpi)),
                                        BUTTON_FACE), 0.4, "TastoChiudi " + context)
    banner = pixel_rect(BANNER, dpi)
    area = (dpi / 96.0) ** 2
    test.assertGreater(picture.count_of(banner, BLUE), 40 * area, "blue banner " + context)
    test.assertGreater(picture.count_of(banner, BLACK), 100 * area, "black banner " + context)
    # The frames cover the banner's lowest rows: none of its colour below their top edge.
    below = pixel_rect((BANNER[0], 900, BANNER[2], 90), dpi)
    test.assertEqual(picture.count_of(below, BLUE), 0, "frames over the banner " + context)

    # The sunken border of the notes box, two pixels at 96 DPI scaled: down its left side at
    # half its height, shadow then dark shadow; up from its bottom, white then light.
    outer = (border + 1) // 2
    nx, ny, nw, nh = pixel_rect(NOTES, dpi)
    left = runs(row(picture, ny + nh // 2, nx, nx + border + 1))
    test.assertEqual(left[:2], [(SHADOW, outer), (DARK_SHADOW, border - outer)],
                     "the notes box's left border " + context)
    bottom = runs(column(picture, nx + nw // 2, ny + nh - 1, ny + nh - 2 - border))
    test.assertEqual(bottom[:2], [(WHITE, outer), (LIGHT, border - outer)],
                     "the notes box's bottom border " + context)
    # The frames' etched line, two pixels at 96 DPI scaled: shadow, then highlight, then the
    # face; a strip just inside the bottom line is the face alone.
    for frame in (FRAME1, FRAME2):
        fx, fy, fw, fh = pixel_rect(frame, dpi)
        shadow = (border + 1) // 2
        top = runs(column(picture, fx + fw // 2, fy, fy + border + 1))
        test.assertEqual(top, [(SHADOW, shadow), (WHITE, border - shadow), (WINDOW, 1)],
                         "the top line of %s %s" % (frame, context))
        one = scaled(1, dpi)
        strip = (fx + 2 * border, fy + fh - border - 3 * one, fw - 4 * border, 2 * one)
        test.assertEqual(picture.share_of(strip, WINDOW), 1.0,
                         "inside the frame %s %s" % (frame, context))

    # The logo fills its box inside the border: its corners are the logo's, not the frame's
    # grey, and so is nearly all of it.
    lx, ly, lw, lh = inset(pixel_rect(LOGO, dpi), border)
    corner = max(2, lh // 20)
    for cx, cy in ((lx, ly), (lx + lw - corner, ly), (lx, ly + lh - corner),
                   (lx + lw - corner, ly + lh - corner)):
        test.assertEqual(picture.count_of((cx, cy, corner, corner), WINDOW), 0,
                         "the logo's corner at %d,%d %s" % (cx, cy, context))
    test.assertLess(picture.share_of((lx, ly, lw, lh), WINDOW), 0.02, "the logo " + context)

    # The button's icon is 32 pixels scaled: the door and the arrow, its coloured parts, span
    # most of its height (29.5 of 32 pixels) and none of them lies outside it.
    bx, by, bw, bh = pixel_rect(BUTTON, dpi)
    icon = scaled(32, dpi)
    coloured = [(x, y) for x, y, (r, g, b) in picture.region(inset((bx, by, bw, bh), border))
                if max(r, g, b) - min(r, g, b) > 60]
    test.assertTrue(coloured, "no icon on the button " + context)
    rows = [y for _, y in coloured]
    columns = [x for x, _ in coloured]
    span = max(rows) - min(rows) + 1
    test.assertGreaterEqual(span, int(icon * 0.85), "the icon's height %s" % context)
    test.assertLessEqual(span, icon, "the icon's height %s" % context)
    test.assertLessEqual(max(columns) - min(columns) + 1, icon, "the icon's width " + context)
    # Centred across the face, within a pixel or so of the scaled arrow's reach.
    test.assertLess(min(rows), by + bh // 2, "the icon in the upper part " + context)

    # The focus mark: dots as wide as one pixel at 96 DPI scaled, four such pixels in.
    dots = focus_dots(picture, dpi)
    test.assertGreater(len(dots), 10, "the focus mark %s" % context)
    test.assertEqual(set(dots[:-1]), {scaled(1, dpi)}, "the focus mark's dots " + context)

    # Eight lines of notes, each on one line of the box, all inside it.
    lines = notes_lines(picture, dpi)
    box = inset(pixel_rect(NOTES, dpi), border)
    test.assertEqual(len(lines), 8, "lines of notes %s: %s" % (context, lines))
    test.assertLess(lines[-1][1], box[1] + box[3] - 1, context)
