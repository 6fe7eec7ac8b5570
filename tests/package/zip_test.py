#!/usr/bin/env python3
"""The Windows zip: one folder Pravelon-<version>-win64 with Pravelon.exe as built, the licence,
the read-me and the third-party notices, and nothing else; its SHA-256 beside it; and a notice
for everything the linker put into Pravelon.exe, as its link map tells.

    zip_test.py --zip ZIP --exe PRAVELON.EXE --license LICENSE --version VERSION --map LINK.map
"""

import argparse
import hashlib
import os
import re
import sys
import unittest
import zipfile

ARGS = None

# Where each part linked into Pravelon.exe comes from: the notice that covers it.
NOTICE_OF_ARCHIVE = {
    "libpthread.a": "mingw-w64 winpthreads",
    "libwinpthread.a": "mingw-w64 winpthreads",
    "libmingw32.a": "mingw-w64 runtime",
    "libmingwex.a": "mingw-w64 runtime",
    "libmsvcrt.a": "mingw-w64 runtime",
    "libstdc++.a": "GCC run-time libraries",
    "libgcc.a": "GCC run-time libraries",
    "libgcc_eh.a": "GCC run-time libraries",
}
NOTICE_OF_OBJECT = {
    "crt2.o": "mingw-w64 runtime",
    "crt2u.o": "mingw-w64 runtime",
    "crtbegin.o": "GCC run-time libraries",
    "crtend.o": "GCC run-time libraries",
}
# Members of the runtime with a notice of their own.
NOTICE_OF_MEMBER = [(re.compile(r"gdtoa|dmisc|gmisc|misc\.o$|_pformat"), "gdtoa")]
# An import library's members: the stubs of a Windows DLL's functions, no code of anyone's.
IMPORT_STUB = re.compile(r"^(lib\w+?(h|t|s\d+)|lib\w+_def[hst]\w*)\.o$")


def linked_parts(link_map):
    """(archive, member) of every archive member, and (object, None) of every object file, that
    the link map says went into the program."""
    parts = set()
    included = re.split(r"(?m)^(?:Discarded input sections|Allocating common symbols|"
                        r"Memory Configuration)", link_map.split("Archive member included", 1)[1])[0]
    for archive, member in re.findall(r"(?m)^(\S+\.a)\((\S+?)\)$", included):
        parts.add((os.path.basename(archive), member))
    for loaded in re.findall(r"(?m)^LOAD (\S+\.o)$", link_map):
        parts.add((os.path.basename(loaded), None))
    return parts


def notice_for(archive, member):
    """The notice a linked part needs: a heading of the notices file, "" for an import stub or
    the program's own objects, None for a part no notice is known for."""
    if member is None:
        return NOTICE_OF_OBJECT.get(archive)
    if member.endswith((".obj", ".res")):
        return ""  # the program's own, compiled here
    for pattern, notice in NOTICE_OF_MEMBER:
        if archive == "libmingwex.a" and pattern.search(member):
            return notice
    if archive in NOTICE_OF_ARCHIVE:
        return NOTICE_OF_ARCHIVE[archive]
    if IMPORT_STUB.match(member):
        return ""
    return None


class WindowsZip(unittest.TestCase):
    def setUp(self):
        self.folder = "Pravelon-%s-win64/" % ARGS.version
        self.archive = zipfile.ZipFile(ARGS.zip)
        self.addCleanup(self.archive.close)

    def text(self, name):
        data = self.archive.read(self.folder + name).decode("ascii")
        self.assertNotIn("\n", data.replace("\r\n", ""), name + ": a line without CR")
        return data

    def test_one_folder_with_the_program_and_its_texts(self):
        self.assertIsNone(self.archive.testzip())
        self.assertEqual(os.path.basename(ARGS.zip), "Pravelon-%s-win64.zip" % ARGS.version)
        self.assertEqual(self.archive.namelist(), [self.folder] + [
            self.folder + name for name in ("LEGGIMI-README.txt", "LICENSE.txt", "Pravelon.exe",
                                            "THIRD-PARTY-NOTICES.txt")])
        with open(ARGS.exe, "rb") as exe:
            self.assertEqual(self.archive.read(self.folder + "Pravelon.exe"), exe.read())
        with open(ARGS.license, "rb") as licence:
            self.assertEqual(self.archive.read(self.folder + "LICENSE.txt"),
                             licence.read().replace(b"\n", b"\r\n"))
        readme = self.text("LEGGIMI-README.txt")
        self.assertTrue(readme.startswith("Pravelon %s - " % ARGS.version), readme[:40])
        for part in ("ITALIANO", "ENGLISH", "Pravelon.exe", "LICENSE.txt",
                     "THIRD-PARTY-NOTICES.txt"):
            self.assertIn(part, readme)
        for info in self.archive.infolist():
            self.assertEqual(info.extra, b"", info.filename)

    def test_checksum_beside_it(self):
        with open(ARGS.zip + ".sha256", encoding="ascii") as checksum:
            line = checksum.read()
        with open(ARGS.zip, "rb") as archive:
            digest = hashlib.sha256(archive.read()).hexdigest()
        self.assertEqual(line, "%s  %s\n" % (digest, os.path.basename(ARGS.zip)))

    def test_a_notice_for_all_that_is_linked_in(self):
        notices = self.text("THIRD-PARTY-NOTICES.txt").replace("\r\n", "\n")
        headings = set(re.findall(r"(?m)^=+\n(.+?)(?: \(.*)?\n=+$", notices))
        with open(ARGS.map, encoding="utf-8", errors="replace") as link_map:
            parts = linked_parts(link_map.read())
        self.assertIn(("libpthread.a", "libwinpthread_la-thread.o"), parts)
        needed = {}
        for archive, member in sorted(parts, key=str):
            needed.setdefault(notice_for(archive, member), []).append((archive, member))
        self.assertEqual(needed.pop(None, []), [], "linked into Pravelon.exe, with no notice known")
        needed.pop("", None)
        # The PNG decoder is compiled in from the project's own objects.
        needed["stb_image"] = []
        self.assertEqual(set(needed) - headings, set())
        for heading in headings:
            self.assertIn(heading, needed, "a notice for what is not linked in")
        for licence in ("Permission is hereby granted", "Lucent Technologies",
                        "Redistribution and use in source and binary forms",
                        "GCC Runtime Library Exception"):
            self.assertIn(licence, notices)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("--zip", "--exe", "--license", "--version", "--map"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
