#!/usr/bin/env python3
"""Draws Pravelon's pictures and writes them beside this script.

    pravelon.ico       the program's and the window's icon: 48x48 and 32x32, 24 bits + mask
    tasto_chiudi.ico   the close button's icon: 32x32 and 16x16, 16 colours + mask
    logo_kovg.bmp      the maker's logo: 224x96, 24 bits, bottom-up
    esclamazione.ico   the message box's exclamation sign: 32x32, 24 bits + mask
    arresto.ico        the message box's stop sign (an error that ends the program): 32x32,
                       24 bits + mask
    icon-theme/pravelon-<size>.png
                       the program's icon for the desktop's icon theme, RGBA: 32 and 48 are
                       the icon's own two images (its mask as alpha), 128 and 256 are drawn
                       larger, with soft edges

and, for screens of more than 96 DPI, the same drawings at twice and three times the size, as
PNG files with an alpha channel (the logo without one): logo_kovg_2x.png, logo_kovg_3x.png,
tasto_chiudi_2x.png (64x64), tasto_chiudi_3x.png (96x96), esclamazione_2x.png,
esclamazione_3x.png, arresto_2x.png and arresto_3x.png.

Everything is drawn here from polygons by a small anti-aliasing scan converter, with the
standard library only, so that the same script always writes the same bytes.

Usage: generate_images.py [output-folder]
"""

import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------------------------
# Drawing


class Canvas:
    """Straight-alpha RGBA pixels; shapes are composited one by one with the 'over' operator."""

    SUBROWS = 8  # vertical samples per pixel; horizontal coverage is computed exactly

    def __init__(self, width, height, background=None):
        self.width = width
        self.height = height
        if background is None:
            self.rgb = [(0.0, 0.0, 0.0)] * (width * height)
            self.alpha = [0.0] * (width * height)
        else:
            self.rgb = [tuple(float(c) for c in background)] * (width * height)
            self.alpha = [1.0] * (width * height)

    def coverage(self, polygons, even_odd=False):
        """Per-pixel coverage (0..1) of `polygons` (lists of (x, y) points) filled by the
        non-zero rule, or by the even-odd rule. Wind holes clockwise, the rest anticlockwise
        (see `solid` and `hole`)."""
        edges = []
        for poly in polygons:
            if len(poly) < 3:
                continue
            for i, (x0, y0) in enumerate(poly):
                x1, y1 = poly[(i + 1) % len(poly)]
                if y0 != y1:
                    edges.append((x0, y0, x1, y1))
        cover = {}
        if not edges:
            return cover
        top = max(0, int(math.floor(min(min(e[1], e[3]) for e in edges))))
        bottom = min(self.height, int(math.ceil(max(max(e[1], e[3]) for e in edges))))
        weight = 1.0 / self.SUBROWS
        for row in range(top, bottom):
            for sub in range(self.SUBROWS):
                y = row + (sub + 0.5) * weight
                crossings = []
                for x0, y0, x1, y1 in edges:
                    if (y0 <= y < y1) or (y1 <= y < y0):
                        x = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                        crossings.append((x, 1 if y1 > y0 else -1))
                crossings.sort()
                winding = 0
                for i, (x, direction) in enumerate(crossings):
                    before = winding
                    winding += direction
                    inside_before = (before % 2 != 0) if even_odd else before != 0
                    if inside_before and i > 0:
                        self._add_span(cover, row, crossings[i - 1][0], x, weight)
                # spans are added between consecutive crossings while inside
        return cover

    def _add_span(self, cover, row, xa, xb, weight):
        xa = max(0.0, xa)
        xb = min(float(self.width), xb)
        if xb <= xa:
            return
        first = int(math.floor(xa))
        last = int(math.ceil(xb)) - 1
        for px in range(first, last + 1):
            overlap = min(xb, px + 1.0) - max(xa, float(px))
            if overlap > 0:
                key = row * self.width + px
                cover[key] = cover.get(key, 0.0) + overlap * weight

    def fill(self, polygons, paint, opacity=1.0, even_odd=False, holes=False):
        """Composites `paint` (an RGB tuple, or a function (x, y) -> RGB) over the union of
        `polygons`; with `holes`, the polygons keep their own winding."""
        if polygons and isinstance(polygons[0][0], (int, float)):
            polygons = [polygons]
        if not even_odd and not holes:
            polygons = [solid(poly) for poly in polygons]
        for key, amount in self.coverage(polygons, even_odd).items():
            c = min(1.0, amount) * opacity
            if c <= 0.0:
                continue
            colour = paint if not callable(paint) else paint(key % self.width + 0.5,
                                                               key // self.width + 0.5)
            a = self.alpha[key]
            out_a = c + a * (1.0 - c)
            old = self.rgb[key]
            self.rgb[key] = tuple((colour[i] * c + old[i] * a * (1.0 - c)) / out_a
                                  for i in range(3))
            self.alpha[key] = out_a

    def pixel(self, x, y, backdrop=None):
        """The pixel as 8-bit RGB and alpha; with a backdrop, partial alpha is blended onto it."""
        key = y * self.width + x
        rgb, a = self.rgb[key], self.alpha[key]
        if backdrop is not None:
            rgb = tuple(rgb[i] * a + backdrop[i] * (1.0 - a) for i in range(3))
        return tuple(clamp_byte(v) for v in rgb), a


def clamp_byte(value):
    return max(0, min(255, int(round(value))))


def solid(poly):
    return poly if signed_area(poly) >= 0 else list(reversed(poly))


def hole(poly):
    return poly if signed_area(poly) < 0 else list(reversed(poly))


def signed_area(poly):
    total = 0.0
    for i, (x0, y0) in enumerate(poly):
        x1, y1 = poly[(i + 1) % len(poly)]
        total += x0 * y1 - x1 * y0
    return total / 2.0


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def ellipse(cx, cy, rx, ry, steps=64):
    return [(cx + rx * math.cos(2 * math.pi * i / steps), cy + ry * math.sin(2 * math.pi * i / steps))
            for i in range(steps)]


def circle(cx, cy, r, steps=64):
    return ellipse(cx, cy, r, r, steps)


def rounded_rect(x0, y0, x1, y1, r, steps=8):
    if r <= 0:
        return rect(x0, y0, x1, y1)
    points = []
    corners = [(x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)]
    for cx, cy, start in corners:
        for i in range(steps + 1):
            t = math.radians(start + 90.0 * i / steps)
            points.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return points


def thick_line(x0, y0, x1, y1, width, caps=True):
    """A stroke from (x0, y0) to (x1, y1) as polygons; round caps when `caps`."""
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy) or 1.0
    nx, ny = -dy / length * width / 2.0, dx / length * width / 2.0
    parts = [[(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]]
    if caps:
        parts += [circle(x0, y0, width / 2.0, 24), circle(x1, y1, width / 2.0, 24)]
    return parts


def outline(points, width, closed=True):
    """The stroke along a polyline, with round joins."""
    parts = []
    count = len(points) if closed else len(points) - 1
    for i in range(count):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % len(points)]
        parts += thick_line(x0, y0, x1, y1, width)
    return parts


def scaled(polys, s, dx=0.0, dy=0.0):
    if polys and isinstance(polys[0][0], (int, float)):
        return [(x * s + dx, y * s + dy) for x, y in polys]
    return [[(x * s + dx, y * s + dy) for x, y in poly] for poly in polys]


def vertical_gradient(top_y, top, bottom_y, bottom):
    def paint(_x, y):
        t = min(1.0, max(0.0, (y - top_y) / (bottom_y - top_y)))
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(3))
    return paint


def linear_gradient(x0, y0, c0, x1, y1, c1):
    dx, dy = x1 - x0, y1 - y0
    norm = dx * dx + dy * dy

    def paint(x, y):
        t = min(1.0, max(0.0, ((x - x0) * dx + (y - y0) * dy) / norm))
        return tuple(c0[i] + (c1[i] - c0[i]) * t for i in range(3))
    return paint


def radial_gradient(cx, cy, r, inner, outer):
    def paint(x, y):
        t = min(1.0, math.hypot(x - cx, y - cy) / r)
        return tuple(inner[i] + (outer[i] - inner[i]) * t for i in range(3))
    return paint


# ---------------------------------------------------------------------------------------------
# File formats


def dib_header(width, height, bits, image_bytes, colours=0, ppm=0, icon=False):
    """BITMAPINFOHEADER; an icon's image counts its colour rows and its mask rows."""
    return struct.pack('<IiiHHIIiiII', 40, width, height * 2 if icon else height, 1, bits, 0,
                       image_bytes, ppm, ppm, colours, 0)


def row_stride(width, bits):
    return (width * bits + 31) // 32 * 4


def mask_rows(opaque, width, height):
    """The 1-bit AND mask, bottom-up: a set bit lets the background through."""
    stride = row_stride(width, 1)
    data = bytearray()
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            if not opaque[y][x]:
                row[x // 8] |= 0x80 >> (x % 8)
        data += row
    return bytes(data)


def icon_image_24(pixels, opaque):
    """A 24-bit icon image: header, colour rows, mask rows. Transparent pixels are black."""
    height, width = len(pixels), len(pixels[0])
    stride = row_stride(width, 24)
    colour = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = pixels[y][x] if opaque[y][x] else (0, 0, 0)
            row += bytes((b, g, r))
        colour += row + bytes(stride - len(row))
    mask = mask_rows(opaque, width, height)
    return dib_header(width, height, 24, len(colour) + len(mask), icon=True) + colour + mask


def icon_image_4(indices, opaque, palette):
    """A 16-colour icon image: header, palette, colour rows of nibbles, mask rows."""
    height, width = len(indices), len(indices[0])
    stride = row_stride(width, 4)
    colour = bytearray()
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            index = indices[y][x] if opaque[y][x] else 0
            row[x // 2] |= index << (4 if x % 2 == 0 else 0)
        colour += row
    mask = mask_rows(opaque, width, height)
    table = b''.join(bytes((b, g, r, 0)) for r, g, b in palette)
    return (dib_header(width, height, 4, len(colour) + len(mask), colours=16, icon=True) + table +
            colour + mask)


def icon_file(images):
    """images: (width, height, colour count, bits, image bytes) in directory order."""
    header = struct.pack('<HHH', 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory = b''
    for width, height, colours, bits, data in images:
        directory += struct.pack('<BBBBHHII', width % 256, height % 256, colours, 0, 1, bits,
                                 len(data), offset)
        offset += len(data)
    return header + directory + b''.join(image[4] for image in images)


def bitmap_file(pixels, ppm=2835):
    height, width = len(pixels), len(pixels[0])
    stride = row_stride(width, 24)
    data = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for r, g, b in pixels[y]:
            row += bytes((b, g, r))
        data += row + bytes(stride - len(row))
    info = dib_header(width, height, 24, len(data), ppm=ppm)
    offset = 14 + len(info)
    return struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset) + info + bytes(data)


def png_file(rows):
    """An 8-bit RGBA PNG from rows of (r, g, b, a): no time stamp nor any other optional chunk,
    so that the same pixels always give the same bytes."""
    height, width = len(rows), len(rows[0])

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))

    raw = b''.join(b'\0' + bytes(v for pixel in row for v in pixel) for row in rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def to_rgb_and_mask(canvas, backdrop=None, threshold=0.5):
    pixels, opaque = [], []
    for y in range(canvas.height):
        prow, orow = [], []
        for x in range(canvas.width):
            a = canvas.alpha[y * canvas.width + x]
            rgb, _ = canvas.pixel(x, y, backdrop)
            prow.append(rgb)
            orow.append(a >= threshold)
        pixels.append(prow)
        opaque.append(orow)
    return pixels, opaque


# ---------------------------------------------------------------------------------------------
# The pictures

BOX_EDGE = (104, 62, 22)
ARROW_EDGE = (12, 46, 128)


def draw_program_icon(size):
    """An open carton with a blue arrow going into it: the program installs things."""
    s = size / 48.0
    edge = max(1.0, 1.6 * s)
    c = Canvas(size, size)

    # The inside of the carton, seen over the front edge.
    back = [(10, 18), (38, 18), (43, 25), (5, 25)]
    c.fill([scaled(back, s)] + outline(scaled(back, s), edge), BOX_EDGE)
    c.fill(scaled([(11, 19.5), (37, 19.5), (40.5, 25), (7.5, 25)], s),
           vertical_gradient(19 * s, (92, 56, 24), 25 * s, (140, 88, 40)))
    # The flaps, folded outwards: the back one behind the arrow, the side ones beside it.
    for flap in ([(10, 18), (38, 18), (41, 8), (7, 8)],
                 [(10, 18), (5, 25), (0.5, 22), (3, 13)],
                 [(38, 18), (43, 25), (47.5, 22), (45, 13)]):
        pts = scaled(flap, s)
        c.fill([pts] + outline(pts, edge), BOX_EDGE)
        c.fill(shrink(pts, edge * 0.5), linear_gradient(0, 8 * s, (250, 216, 150), 0, 25 * s,
                                                        (226, 170, 92)))
    # The arrow, its point already inside.
    arrow = [(19, 2), (29, 2), (29, 15), (36, 15), (24, 29), (12, 15), (19, 15)]
    pts = scaled(arrow, s)
    c.fill([pts] + outline(pts, edge), ARROW_EDGE)
    c.fill(shrink(pts, edge * 0.5), linear_gradient(12 * s, 0, (96, 176, 255), 36 * s, 0,
                                                    (22, 96, 224)))
    c.fill(scaled([(20.5, 3.5), (23.5, 3.5), (23.5, 16.5), (20.5, 16.5)], s), (170, 214, 255),
           opacity=0.55)
    # The front of the carton, over the arrow's point.
    front = [(5, 25), (43, 25), (43, 44), (5, 44)]
    pts = scaled(front, s)
    c.fill([pts] + outline(pts, edge), BOX_EDGE)
    c.fill(shrink(pts, edge * 0.5), vertical_gradient(25 * s, (238, 180, 96), 44 * s,
                                                      (200, 132, 56)))
    # Packing tape across the front, and a light band under the rim.
    c.fill(scaled(rect(5, 25, 43, 27.5), s), (250, 214, 150), opacity=0.8)
    c.fill(scaled(rect(19, 25, 29, 44), s), (176, 112, 44), opacity=0.45)
    c.fill(outline(pts, edge), BOX_EDGE)
    return c


# The close button's 16 colours, chosen for a door, its frame and a green arrow on the
# button's (180,180,180) face.
BUTTON_PALETTE = [
    (0, 0, 0), (64, 64, 64), (112, 112, 112), (180, 180, 180),
    (224, 224, 224), (255, 255, 255), (34, 38, 58), (74, 44, 18),
    (130, 80, 34), (180, 118, 56), (224, 172, 102), (0, 92, 24),
    (34, 152, 52), (118, 212, 96), (238, 196, 44), (146, 146, 146),
]
BUTTON_FACE = (180, 180, 180)


def draw_exit_icon(size):
    """A door standing open with a green arrow going out of it."""
    s = size / 32.0
    edge = max(1.0, 1.4 * s)
    c = Canvas(size, size)
    # The door frame in the wall, and the dark way out.
    frame = scaled(rect(3, 2, 21, 30), s)
    c.fill([frame] + outline(frame, edge), (64, 64, 64))
    c.fill(scaled(rect(5, 4, 19, 30), s), vertical_gradient(4 * s, (28, 32, 52), 30 * s,
                                                            (52, 58, 84)))
    # The door, swung open towards us on its left hinges.
    door = scaled([(5, 4), (13, 1.5), (13, 31), (5, 30)], s)
    c.fill([door] + outline(door, edge), (74, 44, 18))
    c.fill(shrink(door, edge * 0.6), linear_gradient(5 * s, 0, (150, 94, 42), 13 * s, 0,
                                                     (210, 150, 84)))
    c.fill(circle(11 * s, 17 * s, max(0.9, 1.3 * s), 16), (238, 196, 44))
    # The arrow, pointing out.
    arrow = scaled([(13, 13), (21, 13), (21, 7.5), (30.5, 16), (21, 24.5), (21, 19), (13, 19)], s)
    c.fill([arrow] + outline(arrow, edge), (0, 92, 24))
    c.fill(shrink(arrow, edge * 0.5), vertical_gradient(8 * s, (118, 212, 96), 24 * s,
                                                        (34, 152, 52)))
    return c


def quantise(pixels, palette):
    cache = {}

    def nearest(rgb):
        if rgb not in cache:
            cache[rgb] = min(range(len(palette)),
                             key=lambda i: sum((rgb[k] - palette[i][k]) ** 2 for k in range(3)))
        return cache[rgb]
    return [[nearest(p) for p in row] for row in pixels]


LOGO_WIDTH, LOGO_HEIGHT = 224, 96
LOGO_INK = (18, 22, 30)
LOGO_BLUE = (0, 40, 230)


def letter_k(x0, y0, x1, y1, t):
    ym = (y0 + y1) / 2.0
    box = (x0, y0, x1, y1)
    upper = clip_to(thick_line(x0 + t * 0.5, ym + t * 0.35, x1 + t, y0 - t * 1.1, t * 1.05,
                               caps=False)[0], *box)
    lower = clip_to(thick_line(x0 + t * 1.2, ym - t * 0.5, x1 + t, y1 + t * 1.1, t * 1.05,
                               caps=False)[0], *box)
    return [solid(p) for p in (rect(x0, y0, x0 + t, y1), upper, lower)]


def letter_o(x0, y0, x1, y1, t):
    return [solid(rounded_rect(x0, y0, x1, y1, t * 1.1, 12)),
            hole(rounded_rect(x0 + t, y0 + t, x1 - t, y1 - t, t * 0.3, 6))]


def letter_v(x0, y0, x1, y1, t):
    w = t * 1.15  # the stroke's width measured across
    xm = (x0 + x1) / 2.0
    run = (xm - w / 2.0 - x0) / (y1 - y0)
    notch = y0 + (xm - x0 - w) / run
    return [solid([(x0, y0), (x0 + w, y0), (xm, notch), (x1 - w, y0), (x1, y0),
                   (xm + w / 2.0, y1), (xm - w / 2.0, y1)])]


def clip_to(poly, x0, y0, x1, y1):
    """Sutherland-Hodgman clipping of a polygon to a rectangle."""
    def clip(points, inside, cut):
        out = []
        for i, p in enumerate(points):
            q = points[(i + 1) % len(points)]
            if inside(p):
                out.append(p)
                if not inside(q):
                    out.append(cut(p, q))
            elif inside(q):
                out.append(cut(p, q))
        return out

    def at_x(x):
        return lambda p, q: (x, p[1] + (q[1] - p[1]) * (x - p[0]) / (q[0] - p[0]))

    def at_y(y):
        return lambda p, q: (p[0] + (q[0] - p[0]) * (y - p[1]) / (q[1] - p[1]), y)

    poly = clip(poly, lambda p: p[0] >= x0, at_x(x0))
    poly = clip(poly, lambda p: p[0] <= x1, at_x(x1))
    poly = clip(poly, lambda p: p[1] >= y0, at_y(y0))
    return clip(poly, lambda p: p[1] <= y1, at_y(y1))


def draw_logo(scale=1):
    """The maker's mark: a carton in a blue seal, and "KOV" in square letters; drawn in the
    224 x 96 design's own coordinates, at `scale` times that size."""
    c = Canvas(LOGO_WIDTH * scale, LOGO_HEIGHT * scale, (255, 255, 255))
    if scale != 1:
        c = ScaledCanvas(c, scale)
    c.fill(rect(0, 0, LOGO_WIDTH, LOGO_HEIGHT),
           vertical_gradient(0, (250, 251, 253), LOGO_HEIGHT, (214, 219, 228)))
    # The seal.
    cx, cy = 47.0, 48.0
    c.fill(circle(cx + 1.5, cy + 2, 39, 96), (120, 128, 146), opacity=0.35)
    c.fill(circle(cx, cy, 39, 96), (0, 22, 92))
    c.fill(circle(cx, cy, 37, 96), radial_gradient(cx - 12, cy - 14, 52, (84, 142, 250),
                                                   (8, 36, 170)))
    c.fill([circle(cx, cy, 32, 96), list(reversed(circle(cx, cy, 29.5, 96)))], (236, 242, 255),
           even_odd=True)
    top = [(cx, cy - 21), (cx + 18, cy - 11), (cx, cy - 1), (cx - 18, cy - 11)]
    left = [(cx - 18, cy - 11), (cx, cy - 1), (cx, cy + 21), (cx - 18, cy + 11)]
    right = [(cx + 18, cy - 11), (cx, cy - 1), (cx, cy + 21), (cx + 18, cy + 11)]
    c.fill(top, (255, 255, 255))
    c.fill(left, (196, 208, 230))
    c.fill(right, (138, 156, 196))
    for a, b in ((top[0], top[1]), (top[1], top[2]), (top[2], top[3]), (top[3], top[0]),
                 (top[2], left[2]), (left[3], left[0]), (left[3], left[2]), (right[2], right[3]),
                 (right[3], right[0])):
        c.fill(thick_line(*a, *b, 1.2), (0, 22, 92))
    # The letters, over a blue copy of themselves a little to the right and below.
    y0, y1, t = 17, 71, 10.5
    letters = (letter_k(96, y0, 131, y1, t) + letter_o(137, y0, 174, y1, t) +
               letter_v(178, y0, 216, y1, t))
    c.fill(scaled(letters, 1.0, 3, 2.5), LOGO_BLUE, holes=True)
    c.fill(letters, LOGO_INK, holes=True)
    # A rule under the name.
    c.fill(rect(96, 79, 219, 82), linear_gradient(96, 0, LOGO_BLUE, 219, 0, (150, 160, 180)))
    return c.canvas if scale != 1 else c


class ScaledCanvas:
    """Fills a canvas `scale` times larger than the coordinates it is given: the polygons are
    scaled up, and a paint function is asked at the design's coordinates."""

    def __init__(self, canvas, scale):
        self.canvas = canvas
        self.scale = scale

    def fill(self, polygons, paint, opacity=1.0, even_odd=False, holes=False):
        if polygons and isinstance(polygons[0][0], (int, float)):
            polygons = [polygons]
        s = self.scale
        polygons = [[(x * s, y * s) for x, y in poly] for poly in polygons]
        if callable(paint):
            design_paint = paint
            paint = lambda x, y: design_paint(x / s, y / s)  # noqa: E731
        self.canvas.fill(polygons, paint, opacity, even_odd, holes)


def draw_exclamation_icon(size=32):
    """A yellow warning triangle with an exclamation mark."""
    s = size / 32.0
    c = Canvas(size, size)
    corners = [(16, 2.5), (30.5, 28.5), (1.5, 28.5)]
    rounded = rounded_triangle(corners, 3.0)
    c.fill([scaled(rounded, s)] + outline(scaled(rounded, s), 1.6 * s), (120, 78, 0))
    inner = rounded_triangle([(16, 4.6), (28.7, 27.4), (3.3, 27.4)], 2.2)
    c.fill(scaled(inner, s), linear_gradient(0, 4 * s, (255, 236, 110), 0, 28 * s, (246, 182, 0)))
    c.fill(scaled([(14.2, 10), (17.8, 10), (17, 20.5), (15, 20.5)], s), (24, 20, 10))
    c.fill(scaled(circle(16, 23.8, 1.9, 24), s), (24, 20, 10))
    return c


def draw_stop_icon(size=32):
    """A red disc with a white cross: the stop sign."""
    s = size / 32.0
    c = Canvas(size, size)
    c.fill(scaled(circle(16, 16, 14.6, 96), s), (112, 0, 0))
    c.fill(scaled(circle(16, 16, 13.2, 96), s), radial_gradient(12 * s, 11 * s, 19 * s,
                                                                (255, 96, 80), (200, 16, 8)))
    for x0, y0, x1, y1 in ((10.5, 10.5, 21.5, 21.5), (21.5, 10.5, 10.5, 21.5)):
        c.fill(thick_line(x0 * s, y0 * s, x1 * s, y1 * s, 3.4 * s), (255, 255, 255))
    return c


def rounded_triangle(corners, r):
    """A triangle whose corners are rounded with radius `r`."""
    points = []
    n = len(corners)
    for i in range(n):
        p, prev, nxt = corners[i], corners[i - 1], corners[(i + 1) % n]
        a = math.atan2(prev[1] - p[1], prev[0] - p[0])
        b = math.atan2(nxt[1] - p[1], nxt[0] - p[0])
        half = abs((b - a + math.pi) % (2 * math.pi) - math.pi) / 2.0
        d = r / math.tan(half)  # from the corner to where the arc meets each side
        start = (p[0] + d * math.cos(a), p[1] + d * math.sin(a))
        end = (p[0] + d * math.cos(b), p[1] + d * math.sin(b))
        bis = (a + b) / 2.0 if abs(b - a) < math.pi else (a + b) / 2.0 + math.pi
        centre_dist = r / math.sin(half)
        cx, cy = p[0] + centre_dist * math.cos(bis), p[1] + centre_dist * math.sin(bis)
        t0 = math.atan2(start[1] - cy, start[0] - cx)
        t1 = math.atan2(end[1] - cy, end[0] - cx)
        sweep = (t1 - t0 + math.pi) % (2 * math.pi) - math.pi
        for k in range(9):
            t = t0 + sweep * k / 8.0
            points.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return points


def shrink(points, amount):
    """Moves a convex polygon's vertices `amount` towards its centre (enough for a fill
    inside an outline)."""
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    out = []
    for x, y in points:
        d = math.hypot(x - cx, y - cy) or 1.0
        out.append((x - (x - cx) / d * amount, y - (y - cy) / d * amount))
    return out


# The sizes of the program's icon in the icon theme: the icon's own two images, and larger ones.
ICON_SIZES = (48, 32)
THEME_ICON_SIZES_DRAWN = (128, 256)


def theme_icons(folder):
    """The program's icon for the desktop's icon theme, in icon-theme/ under `folder`. The icon's
    own images keep their pixels exactly, their mask becoming the alpha; the larger sizes are
    drawn from the same shapes, their edges blended through the alpha."""
    os.makedirs(os.path.join(folder, 'icon-theme'), exist_ok=True)
    for size in sorted(ICON_SIZES + THEME_ICON_SIZES_DRAWN):
        canvas = draw_program_icon(size)
        if size in ICON_SIZES:
            pixels, opaque = to_rgb_and_mask(canvas)
            rows = [[pixels[y][x] + (255,) if opaque[y][x] else (0, 0, 0, 0)
                     for x in range(size)] for y in range(size)]
        else:
            rows = []
            for y in range(size):
                row = []
                for x in range(size):
                    rgb, a = canvas.pixel(x, y)
                    alpha = clamp_byte(a * 255)
                    row.append(rgb + (alpha,) if alpha else (0, 0, 0, 0))
                rows.append(row)
        write(folder, os.path.join('icon-theme', 'pravelon-%d.png' % size), png_file(rows))


# ---------------------------------------------------------------------------------------------
# The pictures at higher resolutions, for screens of more than 96 DPI


def sharper_png_file(canvas, alpha=True, backdrop=None):
    """A PNG file of the canvas: 8-bit RGBA (straight alpha, fully transparent pixels black),
    or RGB blended onto `backdrop`. Each row is filtered by the filter that leaves the smallest
    sum of bytes (as signed), and compressed at zlib's level 9: the same pixels always give the
    same bytes."""
    channels = 4 if alpha else 3
    raw = []
    for y in range(canvas.height):
        row = bytearray()
        for x in range(canvas.width):
            rgb, a = canvas.pixel(x, y, None if alpha else backdrop)
            a = clamp_byte(a * 255.0)
            if alpha:
                row += bytes(rgb if a else (0, 0, 0)) + bytes((a,))
            else:
                row += bytes(rgb)
        raw.append(bytes(row))
    data = bytearray()
    previous = bytes(len(raw[0]))
    for row in raw:
        best = None
        for kind, filtered in enumerate(png_filters(row, previous, channels)):
            cost = sum(v if v < 128 else 256 - v for v in filtered)
            if best is None or cost < best[0]:
                best = (cost, kind, filtered)
        data += bytes((best[1],)) + best[2]
        previous = row
    header = struct.pack('>IIBBBBB', canvas.width, canvas.height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', header) +
            png_chunk(b'IDAT', zlib.compress(bytes(data), 9)) + png_chunk(b'IEND', b''))


def png_filters(row, previous, bpp):
    """The row under PNG's five filters: none, sub, up, average, Paeth."""
    n = len(row)
    left = [row[i - bpp] if i >= bpp else 0 for i in range(n)]
    upper_left = [previous[i - bpp] if i >= bpp else 0 for i in range(n)]

    def paeth(a, b, c):
        p = a + b - c
        pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
        return a if pa <= pb and pa <= pc else (b if pb <= pc else c)

    return [
        row,
        bytes((row[i] - left[i]) & 0xFF for i in range(n)),
        bytes((row[i] - previous[i]) & 0xFF for i in range(n)),
        bytes((row[i] - (left[i] + previous[i]) // 2) & 0xFF for i in range(n)),
        bytes((row[i] - paeth(left[i], previous[i], upper_left[i])) & 0xFF for i in range(n)),
    ]


def png_chunk(kind, data):
    return (struct.pack('>I', len(data)) + kind + data +
            struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))


SHARPER_SCALES = (2, 3)


def write_sharper_pictures(folder):
    """The logo, the close button's icon and the message boxes' signs at twice and three times
    their size, from the same drawings."""
    for scale in SHARPER_SCALES:
        size = 32 * scale
        write(folder, 'logo_kovg_%dx.png' % scale, sharper_png_file(draw_logo(scale), alpha=False))
        write(folder, 'tasto_chiudi_%dx.png' % scale, sharper_png_file(draw_exit_icon(size)))
        write(folder, 'esclamazione_%dx.png' % scale,
              sharper_png_file(draw_exclamation_icon(size)))
        write(folder, 'arresto_%dx.png' % scale, sharper_png_file(draw_stop_icon(size)))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    images = []
    for size in ICON_SIZES:
        pixels, opaque = to_rgb_and_mask(draw_program_icon(size))
        images.append((size, size, 0, 24, icon_image_24(pixels, opaque)))
    write(folder, 'pravelon.ico', icon_file(images))

    images = []
    for size in (32, 16):
        pixels, opaque = to_rgb_and_mask(draw_exit_icon(size), backdrop=BUTTON_FACE)
        indices = quantise(pixels, BUTTON_PALETTE)
        images.append((size, size, 16, 4, icon_image_4(indices, opaque, BUTTON_PALETTE)))
    write(folder, 'tasto_chiudi.ico', icon_file(images))

    pixels, _ = to_rgb_and_mask(draw_logo())
    write(folder, 'logo_kovg.bmp', bitmap_file(pixels))

    pixels, opaque = to_rgb_and_mask(draw_exclamation_icon())
    write(folder, 'esclamazione.ico', icon_file([(32, 32, 0, 24, icon_image_24(pixels, opaque))]))

    pixels, opaque = to_rgb_and_mask(draw_stop_icon())
    write(folder, 'arresto.ico', icon_file([(32, 32, 0, 24, icon_image_24(pixels, opaque))]))

    write_sharper_pictures(folder)
    theme_icons(folder)


def write(folder, name, data):
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)
    print(f'{name}: {len(data)} bytes')


if __name__ == '__main__':
    main()
