#!/usr/bin/env python3
"""Reads the built Pravelon.exe and checks what Windows sees of it without running it: the
machine and subsystem, the DLLs it imports, the icon group and the Italian version block.

    pe_test.py PATH/Pravelon.exe PATH/pravelon.ico [unittest arguments]

Needs Debian's python3-pefile.
"""
import struct
import sys
import unittest

import pefile

EXE = None
ICON_FILE = None

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24
ITALIAN = 0x0410
UNICODE_CODE_PAGE = 1200

# What every Windows has: the system's own DLLs and the C run-time's API sets.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "oleaut32.dll", "ole32.dll",
               "advapi32.dll", "msvcrt.dll", "ucrtbase.dll", "shell32.dll", "comctl32.dll",
               "ntdll.dll"}


def load():
    return pefile.PE(EXE)


class Header(unittest.TestCase):
    def setUp(self):
        self.pe = load()

    def test_64_bit_gui_program(self):
        self.assertEqual(self.pe.FILE_HEADER.Machine, pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"])
        self.assertEqual(self.pe.OPTIONAL_HEADER.Magic, pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS)
        self.assertEqual(self.pe.OPTIONAL_HEADER.Subsystem,
                         pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"])
        self.assertFalse(self.pe.FILE_HEADER.Characteristics & 0x2000, "a DLL, not a program")

    def test_imports_only_dlls_that_windows_ships(self):
        imported = {entry.dll.decode().lower() for entry in self.pe.DIRECTORY_ENTRY_IMPORT}
        others = {dll for dll in imported
                  if dll not in SYSTEM_DLLS and not dll.startswith("api-ms-win-")}
        self.assertEqual(others, set(), "DLLs Windows does not ship")
        for needed in ("kernel32.dll", "user32.dll", "gdi32.dll", "oleaut32.dll"):
            self.assertIn(needed, imported)
        # The Windows directory is asked for by name at run time, not through the import table.
        names = {imp.name for entry in self.pe.DIRECTORY_ENTRY_IMPORT for imp in entry.imports}
        self.assertNotIn(b"GetWindowsDirectoryA", names)
        self.assertIn(b"GetProcAddress", names)
        # oleacc and COM are loaded when a screen reader first asks for the window's tree.
        self.assertNotIn("oleacc.dll", imported)
        self.assertNotIn("ole32.dll", imported)
        self.assertNotIn(b"LresultFromObject", names)


def resources(pe):
    """{(type, id): [(language, bytes)]}"""
    found = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for item in kind.directory.entries:
            for language in item.directory.entries:
                entry = language.data.struct
                data = pe.get_data(entry.OffsetToData, entry.Size)
                found.setdefault((kind.id, item.id), []).append((language.id, data))
    return found


class Resources(unittest.TestCase):
    def setUp(self):
        self.pe = load()
        self.resources = resources(self.pe)

    def one(self, kind, number):
        self.assertIn((kind, number), self.resources)
        entries = self.resources[(kind, number)]
        self.assertEqual(len(entries), 1)
        language, data = entries[0]
        self.assertEqual(language, ITALIAN, "language of resource %d/%d" % (kind, number))
        return data

    def test_icon_group_1_holds_icons_30001_and_30002(self):
        group = self.one(RT_GROUP_ICON, 1)
        reserved, kind, count = struct.unpack_from("<HHH", group, 0)
        self.assertEqual((reserved, kind, count), (0, 1, 2))
        self.assertEqual(len(group), 6 + 14 * count)
        expected = {30001: 48, 30002: 32}
        seen = {}
        for n in range(count):
            width, height, colours, _, planes, bits, size, number = struct.unpack_from(
                "<BBBBHHIH", group, 6 + 14 * n)
            seen[number] = width
            self.assertIn(number, expected)
            self.assertEqual((width, height), (expected[number], expected[number]))
            self.assertEqual((colours, planes, bits), (0, 1, 24))
            image = self.one(RT_ICON, number)
            self.assertEqual(len(image), size)
            # The image itself: a bitmap header of that size, twice as high (picture and mask),
            # 24 bits a pixel, uncompressed, with room for both.
            header, bmp_width, bmp_height, bmp_planes, bmp_bits, compression = struct.unpack_from(
                "<IiiHHI", image, 0)
            self.assertEqual(header, 40)
            self.assertEqual((bmp_width, bmp_height), (expected[number], 2 * expected[number]))
            self.assertEqual((bmp_planes, bmp_bits, compression), (1, 24, 0))
            row = (expected[number] * 3 + 3) // 4 * 4
            mask_row = (expected[number] + 31) // 32 * 4
            self.assertEqual(size, 40 + expected[number] * (row + mask_row))
        self.assertEqual(sorted(seen), [30001, 30002])
        # No icon beyond those two.
        icons = sorted(number for kind, number in self.resources if kind == RT_ICON)
        self.assertEqual(icons, [30001, 30002])

    def test_icons_are_the_images_of_the_window_icon_file(self):
        with open(ICON_FILE, "rb") as f:
            icon_file = f.read()
        _, _, count = struct.unpack_from("<HHH", icon_file, 0)
        images = {}
        for n in range(count):
            width, _, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", icon_file, 6 + 16 * n)
            images[width] = icon_file[offset:offset + size]
        self.assertEqual(self.one(RT_ICON, 30001), images[48])
        self.assertEqual(self.one(RT_ICON, 30002), images[32])

    def test_italian_version_block(self):
        self.one(RT_VERSION, 1)
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        self.assertEqual((fixed.FileVersionMS, fixed.FileVersionLS), (0x00010000, 0))
        self.assertEqual((fixed.ProductVersionMS, fixed.ProductVersionLS), (0x00010000, 0))
        strings = {}
        translations = []
        for info in self.pe.FileInfo[0]:
            for table in getattr(info, "StringTable", []):
                self.assertEqual(table.LangID.upper(), b"041004B0")
                for key, value in table.entries.items():
                    strings[key.decode()] = value.decode("utf-8")
            for var in getattr(info, "Var", []):
                translations.append(var.entry.get(b"Translation"))
        self.assertEqual(strings, {
            "CompanyName": "\u00b7",
            "FileVersion": "1.00",
            "InternalName": "Pravelon",
            "OriginalFilename": "Pravelon.exe",
            "ProductName": "Bruvanto",
            "ProductVersion": "1.00",
        })
        self.assertEqual(translations, ["0x0410 0x04b0"])

    def test_manifest_declares_dpi_awareness(self):
        manifest = self.one(RT_MANIFEST, 1).decode("utf-8")
        self.assertIn("PerMonitorV2", manifest)
        self.assertIn(">true/pm<", manifest)


def main():
    global EXE, ICON_FILE
    EXE, ICON_FILE = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)


if __name__ == "__main__":
    main()
