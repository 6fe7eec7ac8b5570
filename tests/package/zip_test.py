#!/usr/bin/env python3
"""The Windows zip: Pravelon.exe as built, the licence and the read-me, and nothing else.

    zip_test.py --zip ZIP --exe PRAVELON.EXE --license LICENSE
"""

import argparse
import sys
import unittest
import zipfile

ARGS = None


class WindowsZip(unittest.TestCase):
    def test_members(self):
        with zipfile.ZipFile(ARGS.zip) as archive:
            self.assertIsNone(archive.testzip())
            names = archive.namelist()
            self.assertEqual(names, ["LEGGIMI-README.txt", "LICENSE.txt", "Pravelon.exe"])
            with open(ARGS.exe, "rb") as exe:
                self.assertEqual(archive.read("Pravelon.exe"), exe.read())
            with open(ARGS.license, "rb") as licence:
                self.assertEqual(archive.read("LICENSE.txt"),
                                 licence.read().replace(b"\n", b"\r\n"))
            readme = archive.read("LEGGIMI-README.txt").decode("ascii")
            self.assertNotIn("\n", readme.replace("\r\n", ""), "a line without CR")
            for part in ("ITALIANO", "ENGLISH", "Pravelon.exe", "LICENSE.txt"):
                self.assertIn(part, readme)
            for info in archive.infolist():
                self.assertEqual(info.extra, b"", info.filename)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("--zip", "--exe", "--license"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
