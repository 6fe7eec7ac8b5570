#!/usr/bin/env python3
"""The installed tree: `cmake --install` of the build into a scratch folder (DESTDIR) under a
prefix of its own, its files where a desktop looks for them and clean under the freedesktop
validators, and the installed program run on a virtual display.

    install_test.py --build BUILD-DIR --source SOURCE-DIR [unittest arguments]
"""

import argparse
import datetime
import filecmp
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shipped  # noqa: E402

BUILD = SOURCE = VERSION = None
PREFIX = "/opt/pravelon"
APP_ID = "it.kov.Pravelon"
THEME_SIZES = (32, 48, 128, 256)

# The launcher and the back ends' programs it starts.
PROGRAMS = {"bin/pravelon", "libexec/pravelon/pravelon-x11", "libexec/pravelon/pravelon-wayland"}
EXPECTED_FILES = PROGRAMS | {
    "share/applications/%s.desktop" % APP_ID,
    "share/metainfo/%s.metainfo.xml" % APP_ID,
    "share/man/man1/pravelon.1.gz",
    "share/doc/pravelon/copyright",
    "share/doc/pravelon/changelog.gz",
    "share/doc/pravelon/README.md",
} | {"share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, APP_ID) for size in THEME_SIZES}


class Installed(unittest.TestCase):
    """A tree installed afresh for each test case, removed after it."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="pravelon-install-")
        shipped.run(["cmake", "--install", BUILD, "--prefix", PREFIX],
                    env=dict(os.environ, DESTDIR=cls.scratch))
        cls.root = cls.scratch + PREFIX

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def read(self, relative):
        with open(self.path(relative), encoding="utf-8") as file:
            return file.read()


class InstalledTree(Installed):
    def test_files_and_modes(self):
        found = set()
        for folder, _, files in os.walk(self.scratch):
            found |= {os.path.relpath(os.path.join(folder, name), self.root) for name in files}
        self.assertEqual(found, EXPECTED_FILES)
        for name in PROGRAMS:
            self.assertTrue(os.access(self.path(name), os.X_OK), name)
        for name in EXPECTED_FILES - PROGRAMS:
            self.assertFalse(os.stat(self.path(name)).st_mode & 0o111, name)
        self.assertTrue(filecmp.cmp(self.path("share/doc/pravelon/README.md"),
                                    os.path.join(SOURCE, "README.md"), shallow=False))
        self.assertIn("License: Expat", self.read("share/doc/pravelon/copyright"))

    def test_desktop_entry(self):
        desktop = "share/applications/%s.desktop" % APP_ID
        result = subprocess.run(["desktop-file-validate", self.path(desktop)],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        self.assertEqual((result.returncode, result.stdout.decode()), (0, ""))
        entry = dict(line.split("=", 1) for line in self.read(desktop).splitlines() if "=" in line)
        # The program and the icon it names are the installed ones; the texts are the window's.
        # By its path under the prefix installed to: a menu starts it without PATH.
        self.assertEqual(entry["Exec"], PREFIX + "/bin/pravelon")
        self.assertTrue(os.path.exists(self.scratch + entry["Exec"]))
        self.assertEqual(entry["Icon"], APP_ID)
        self.assertEqual(entry["Name"], "Pravelon")
        self.assertEqual(entry["Name[it]"], "Pravelon")
        self.assertEqual(entry["GenericName[it]"], "Installatore Universale di Risorse")
        self.assertIn("Comment", entry)
        self.assertIn("Comment[it]", entry)
        self.assertEqual(entry["StartupWMClass"], "Pravelon")

    def test_metainfo(self):
        metainfo = "share/metainfo/%s.metainfo.xml" % APP_ID
        result = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic",
                                 self.path(metainfo)],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        output = result.stdout.decode()
        self.assertEqual(result.returncode, 0, output)
        # The one remark left: the application id's capital, which stays as it is.
        remarks = [line for line in output.splitlines() if re.match(r"^[EWIP]: ", line)]
        self.assertEqual(remarks, ["P: %s:3: cid-contains-uppercase-letter %s" % (APP_ID, APP_ID)])
        text = self.read(metainfo)
        self.assertIn("<id>%s</id>" % APP_ID, text)
        self.assertIn('<launchable type="desktop-id">%s.desktop</launchable>' % APP_ID, text)
        self.assertRegex(text, r"<screenshot type=\"default\">\s*<caption>")

    def test_manual_page(self):
        with gzip.open(self.path("share/man/man1/pravelon.1.gz"), "rb") as page:
            source = page.read()
        self.assertTrue(source.startswith(b".TH PRAVELON 1 "))
        result = subprocess.run(["man", "--warnings", "-l", "-"], input=source,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                                env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
        self.assertEqual((result.returncode, result.stderr.decode()), (0, ""))
        text = result.stdout.decode()
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "DIAGNOSTICS"):
            self.assertRegex(text, r"(?m)^%s$" % heading)
        # What the program prints without a display, as it prints it.
        self.assertIn("pravelon: impossibile aprire il display X (DISPLAY non impostato)", text)


def png_pixels(path):
    """Width, height and RGBA rows of a PNG as the icon generator writes them (8-bit RGBA, no
    interlace, rows unfiltered)."""
    with open(path, "rb") as file:
        data = file.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.setdefault(kind, b"")
        chunks[kind] += data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    assert (depth, colour, interlace) == (8, 6, 0), path
    raw = zlib.decompress(chunks[b"IDAT"])
    stride = 1 + 4 * width
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        assert line[0] == 0, "%s: row %d is filtered" % (path, y)
        rows.append([tuple(line[1 + 4 * x:5 + 4 * x]) for x in range(width)])
    return width, height, rows


def icon_images(path):
    """The images of a 24-bit icon file: {size: rows of RGBA}, the mask as alpha 0 or 255."""
    with open(path, "rb") as file:
        data = file.read()
    _, _, count = struct.unpack("<HHH", data[:6])
    images = {}
    for index in range(count):
        width, height, _, _, _, bits, size, offset = struct.unpack(
            "<BBBBHHII", data[6 + 16 * index:22 + 16 * index])
        assert bits == 24, path
        header = struct.unpack("<I", data[offset:offset + 4])[0]
        colour_stride = (width * 24 + 31) // 32 * 4
        mask_stride = (width + 31) // 32 * 4
        colours = offset + header
        masks = colours + colour_stride * height
        rows = []
        for y in range(height):
            source_row = height - 1 - y  # stored bottom-up
            row = []
            for x in range(width):
                b, g, r = data[colours + source_row * colour_stride + 3 * x:][:3]
                clear = data[masks + source_row * mask_stride + x // 8] & (0x80 >> (x % 8))
                row.append((0, 0, 0, 0) if clear else (r, g, b, 255))
            rows.append(row)
        images[width] = rows
    return images


class ThemeIcons(Installed):
    def test_each_size_in_its_folder_and_the_small_ones_are_the_programs_icon(self):
        own = icon_images(os.path.join(SOURCE, "resources", "pravelon.ico"))
        self.assertEqual(sorted(own), [32, 48])
        for size in THEME_SIZES:
            with self.subTest(size=size):
                path = self.path("share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, APP_ID))
                width, height, rows = png_pixels(path)
                self.assertEqual((width, height), (size, size))
                alphas = {pixel[3] for row in rows for pixel in row}
                self.assertIn(0, alphas)  # transparent around the carton
                self.assertIn(255, alphas)
                if size in own:
                    self.assertEqual(rows, own[size])
                else:
                    self.assertTrue(alphas - {0, 255}, "no soft edge at %d" % size)

    def test_the_generator_writes_every_committed_picture_again(self):
        resources = os.path.join(SOURCE, "resources")
        with tempfile.TemporaryDirectory(prefix="pravelon-pictures-") as folder:
            shipped.run([sys.executable, os.path.join(resources, "generate_images.py"), folder])
            written = sorted(os.path.relpath(os.path.join(where, name), folder)
                             for where, _, names in os.walk(folder) for name in names)
            self.assertIn(os.path.join("icon-theme", "pravelon-256.png"), written)
            for name in written:
                with self.subTest(name):
                    self.assertTrue(filecmp.cmp(os.path.join(folder, name),
                                                os.path.join(resources, name), shallow=False),
                                    "%s differs from what the generator writes" % name)


class OneVersion(Installed):
    """The build's version, from project(VERSION), in every installed file that names it, with
    the day of the newest changelog entry; the changelog (the Debian package's version) is
    written by hand and must agree."""

    def test_changelog_manual_page_and_metainfo_name_the_same_version_and_day(self):
        with gzip.open(self.path("share/doc/pravelon/changelog.gz"), "rt") as changelog:
            entry = changelog.read()
        self.assertRegex(entry.splitlines()[0], r"^pravelon \(%s\) " % re.escape(VERSION),
                         "debian/changelog's newest entry is not of this version")
        trailer = re.search(r"(?m)^ -- .*  \w{3}, (\d+ \w{3} \d{4}) ", entry)
        day = datetime.datetime.strptime(trailer.group(1), "%d %b %Y").strftime("%Y-%m-%d")
        with gzip.open(self.path("share/man/man1/pravelon.1.gz"), "rt") as page:
            self.assertEqual(page.readline(),
                             '.TH PRAVELON 1 "%s" "Pravelon %s" "User Commands"\n' % (day, VERSION))
        metainfo = self.read("share/metainfo/%s.metainfo.xml" % APP_ID)
        self.assertEqual(re.findall(r"<release [^>]*>", metainfo),
                         ['<release version="%s" date="%s">' % (VERSION, day)])


class InstalledProgram(Installed):
    def test_shows_its_notes_and_ends_with_0_through_its_button(self):
        with shipped.VirtualDisplay() as display:
            status = shipped.shows_its_notes_and_ends_through_its_button(
                display, self.path("bin/pravelon"), "pravelon-installed")
            self.assertEqual(status, 0)

    def test_each_back_ends_program_loads_none_of_the_others_libraries(self):
        # What ldd lists is what the dynamic loader maps at the start, the libraries' own
        # dependencies included (libXcursor brings libX11 to the Wayland program).
        cases = (
            ("libexec/pravelon/pravelon-x11", ("libXft", "libX11"),
             ("libwayland", "libxkbcommon", "libdecor", "libpixman")),
            ("libexec/pravelon/pravelon-wayland", ("libwayland-client", "libpixman"),
             ("libXft", "libXrandr", "libXinerama")),
            ("bin/pravelon", ("libc.so",), ("libX", "libwayland", "libstdc++", "libfontconfig")),
        )
        for program, loaded, not_loaded in cases:
            with self.subTest(program):
                listed = subprocess.run(["ldd", self.path(program)], check=True,
                                        stdout=subprocess.PIPE, text=True).stdout
                for library in loaded:
                    self.assertIn(library, listed)
                for library in not_loaded:
                    self.assertNotIn(library, listed)

    def test_without_any_display_the_launcher_says_why_and_ends_with_1(self):
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR")}
        for forced in ("", "wayland", "x11"):
            with self.subTest(forced or "unforced"):
                result = subprocess.run([self.path("bin/pravelon")],
                                        env=dict(env, PRAVELON_BACKEND=forced),
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True, timeout=60)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertRegex(result.stderr.splitlines()[-1], "^pravelon: ", result.stderr)


def main():
    global BUILD, SOURCE, VERSION
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    known, rest = parser.parse_known_args()
    VERSION = known.version
    BUILD, SOURCE = os.path.abspath(known.build), os.path.abspath(known.source)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
