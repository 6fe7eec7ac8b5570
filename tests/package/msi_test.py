#!/usr/bin/env python3
"""The Windows Installer package under Wine, as an administrator rolls it out: installed
silently for the whole machine in a fresh prefix, the program started from its Start-menu
shortcut, a newer version installed over it, and everything removed silently. Each case has a
display and a prefix of its own (the window tests' WineDisplay).

    msi_test.py --msi PACKAGE.msi --exe PRAVELON.EXE --source SOURCE-DIR --version 1.0.0
                --prefixes FOLDER [unittest arguments]
"""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "windows"))
sys.path.insert(0, os.path.join(HERE, os.pardir, os.pardir, "packaging", "windows"))
sys.path.insert(0, HERE)
import commands  # noqa: E402
import window_test  # noqa: E402
from main_window import MAIN_TITLE_PATTERN  # noqa: E402
from screen import wait_until  # noqa: E402

ARGS = None
START_TIMEOUT = window_test.START_TIMEOUT
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
PRODUCTS_KEY = r"HKLM\Software\Classes\Installer\Products"


def windows_path(path):
    """A Linux path as Wine's programs see it: on drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class InstallerDisplay(window_test.WineDisplay):
    """A display with a prefix of its own, where Wine runs a command, not only a program."""

    def command(self, program):
        return window_test.wine_command("wine", *program)

    def wine(self, *command):
        """Runs a Wine command to its end; its exit status and what it wrote."""
        result = subprocess.run(window_test.wine_command("wine", *command), env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                timeout=600)
        return result.returncode, result.stdout.decode(errors="replace")

    def msiexec(self, *arguments, status=0):
        got, output = self.wine("msiexec", *arguments)
        # The registry is in the prefix's files once its server has ended.
        self.end_wine()
        if got != status:
            raise AssertionError("msiexec %s ended with status %d, not %d: %s"
                                 % (" ".join(arguments), got, status, output))

    def drive_c(self, *parts):
        return os.path.join(self.env["WINEPREFIX"], "drive_c", *parts)

    def program_folder(self):
        return self.drive_c("Program Files", "Pravelon")

    def shortcuts(self):
        """Every shortcut in the Start menus, the machine's and the user's, as paths."""
        found = []
        for menu in (self.drive_c("ProgramData", "Microsoft", "Windows", "Start Menu"),
                     *(os.path.join(self.drive_c("users", user), "AppData", "Roaming",
                                    "Microsoft", "Windows", "Start Menu")
                       for user in os.listdir(self.drive_c("users")))):
            for folder, _, files in os.walk(menu):
                found += [os.path.join(folder, name) for name in files
                          if name.lower().endswith(".lnk")]
        return sorted(found)

    def products(self):
        """The Add/Remove Programs entries named Pravelon: {key: {value: data}}."""
        status, output = self.wine("reg", "query", UNINSTALL_KEY, "/s")
        self.end_wine()
        if status != 0:
            raise AssertionError("reg query failed with status %d: %s" % (status, output))
        entries = {}
        key = None
        for line in output.splitlines():
            if line.startswith("HKEY_"):
                key = line.strip().rsplit("\\", 1)[-1]
                entries[key] = {}
            elif key and line.startswith("    "):
                words = line.split(None, 2)
                if len(words) >= 2 and words[1].startswith("REG_"):
                    entries[key][words[0]] = words[2].strip() if len(words) > 2 else ""
        return {key: values for key, values in entries.items()
                if values.get("DisplayName") == "Pravelon"}

    def installer_products(self):
        """The products Windows Installer keeps for the machine's installs: {key: the file of
        the icon Add/Remove Programs shows}."""
        status, output = self.wine("reg", "query", PRODUCTS_KEY, "/s")
        self.end_wine()
        products = {}
        for key, values in re.findall(r"(?ms)^HKEY_\S*\\Products\\(\w+)\s*$(.*?)(?=^HKEY_|\Z)",
                                      output if status == 0 else ""):
            icon = re.search(r"(?m)^\s+ProductIcon\s+REG_SZ\s+(.*?)\s*$", values)
            products[key] = icon and self.drive_c(*icon.group(1)[3:].split("\\"))
        return products


def shortcut_target(path):
    """The program a shortcut (MS-SHLLINK) starts and the folder it starts it in, as Windows
    paths."""
    with open(path, "rb") as file:
        data = file.read()
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & 0x1:  # HasLinkTargetIDList
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if not flags & 0x2:  # HasLinkInfo
        raise AssertionError("the shortcut %s names no file" % path)
    info_size, _, _, _, base_offset = struct.unpack_from("<5I", data, at)
    # In the system's ANSI code page: Wine's is Windows-1252 here.
    target = data[at + base_offset:data.index(b"\0", at + base_offset)].decode("cp1252")
    at += info_size
    strings = {}
    unicode = bool(flags & 0x80)
    for bit, name in ((0x4, "name"), (0x8, "relative path"), (0x10, "working folder"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            size = count * (2 if unicode else 1)
            raw = data[at + 2:at + 2 + size]
            # Wine counts the terminating NUL too.
            strings[name] = raw.decode("utf-16-le" if unicode else "cp1252").rstrip("\0")
            at += 2 + size
    return target, strings.get("working folder", ""), strings.get("name", "")


def desktop_entry(source):
    """The keys of the desktop entry the shortcut is named after."""
    with open(os.path.join(source, "packaging", "linux", "it.kov.Pravelon.desktop"),
              encoding="utf-8") as entry:
        return dict(re.findall(r"(?m)^([^=#\s]+)=(.*)$", entry.read()))


def desktop_entry_name(source):
    return desktop_entry(source)["Name"]


def msiinfo(*arguments):
    return commands.run(["msiinfo", *arguments], timeout=60)


def properties(msi):
    rows = msiinfo("export", msi, "Property").splitlines()[3:]
    return dict(row.split("\t", 1) for row in rows if "\t" in row)


class MsiBuild(unittest.TestCase):
    """What make-msi.py writes, without Wine."""

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="pravelon-msi-build-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.scratch]))

    def build(self, folder, version, epoch):
        os.makedirs(os.path.join(self.scratch, folder))
        output = os.path.join(self.scratch, folder, "Pravelon.msi")
        make_msi(output, version, epoch)
        return output

    def test_the_same_bytes_from_another_folder_and_time_of_day(self):
        # wixl writes a random package code and the time of the build: only what is made of
        # the version and the given time may be left, whenever and wherever it is built.
        epoch = 1767225600  # 2026-01-01 00:00:00 UTC
        first = self.build("one", ARGS.version, epoch)
        wait_until(lambda: int(time.time()) > int(os.path.getmtime(first)), 60,
                   "the next second")
        second = self.build(os.path.join("another", "folder"), ARGS.version, epoch)
        with open(first, "rb") as one, open(second, "rb") as other:
            self.assertEqual(one.read(), other.read())
        summary = msiinfo("suminfo", first)
        self.assertIn("Created: Thu Jan  1 00:00:00 2026", summary)
        self.assertIn("Last saved: Thu Jan  1 00:00:00 2026", summary)

    def test_each_version_its_own_codes_and_the_same_upgrade_code(self):
        codes = {}
        for version in ("1.0.0", "1.0.1", "1.1.0"):
            msi = self.build(version, version, 0)
            found = properties(msi)
            revision = re.search(r"Revision number \(UUID\): (\S+)", msiinfo("suminfo", msi))
            codes[version] = (found["ProductCode"], revision.group(1), found["UpgradeCode"],
                              found["ProductVersion"])
            self.assertEqual(found["ProductVersion"], version)
        self.assertEqual(len({c[0] for c in codes.values()}), 3, codes)
        self.assertEqual(len({c[1] for c in codes.values()}), 3, codes)
        self.assertEqual(len({c[2] for c in codes.values()}), 1, codes)
        self.assertEqual(properties(self.build("again", "1.0.1", 0))["ProductCode"],
                         codes["1.0.1"][0])


class MsiUnderWine(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="pravelon-msi-", dir=ARGS.prefixes)
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.scratch]))

    def installed_as_built(self, display, version):
        """Checks the install of `version`: the files, the one shortcut and the one entry in
        Add/Remove Programs with its publisher, version, icon and support contact."""
        with open(ARGS.exe, "rb") as built, \
                open(os.path.join(display.program_folder(), "Pravelon.exe"), "rb") as installed:
            self.assertEqual(installed.read(), built.read(), "Pravelon.exe as built")
        self.assertEqual(sorted(os.listdir(display.program_folder())),
                         ["LICENSE.txt", "Pravelon.exe", "THIRD-PARTY-NOTICES.txt"])
        shortcuts = display.shortcuts()
        self.assertEqual([os.path.basename(s) for s in shortcuts],
                         [desktop_entry_name(ARGS.source) + ".lnk"])
        self.assertIn(os.sep + "Programs" + os.sep, shortcuts[0])
        products = display.products()
        self.assertEqual(len(products), 1, products)
        entry = next(iter(products.values()))
        self.assertEqual((entry.get("Publisher"), entry.get("DisplayVersion"),
                          entry.get("Contact")), ("KOV Group", version, "supporto@kov.it"))
        self.assertEqual(entry.get("UninstallString"),
                         "MsiExec.exe /X" + next(iter(products)))
        icons = list(display.installer_products().values())
        self.assertEqual(len(icons), 1, icons)
        with open(os.path.join(ARGS.source, "resources", "pravelon.ico"), "rb") as built, \
                open(icons[0], "rb") as kept:
            self.assertEqual(kept.read(), built.read(), "the icon of Add/Remove Programs")
        return shortcuts[0]

    def assert_nothing_left(self, display):
        self.assertFalse(os.path.exists(display.program_folder()), "the program's folder")
        self.assertEqual(display.shortcuts(), [])
        self.assertEqual(display.products(), {})
        self.assertEqual(display.installer_products(), {})

    def test_installed_started_from_its_shortcut_and_removed(self):
        with InstallerDisplay() as display:
            display.msiexec("/i", windows_path(ARGS.msi), "/qn")
            shortcut = self.installed_as_built(display, ARGS.version)
            # The program as the Start menu starts it: what the shortcut names, in the folder
            # it names. (Wine's `start /wait` of a shortcut returns at once, without the
            # program's status.)
            target, folder, description = shortcut_target(shortcut)
            self.assertEqual((target, folder.rstrip("\\"), description),
                             ("C:\\Program Files\\Pravelon\\Pravelon.exe",
                              "C:\\Program Files\\Pravelon",
                              desktop_entry(ARGS.source)["Comment[it]"]))
            process = display.start(("start", "/wait", "/d", folder, target))
            window = display.find_window(MAIN_TITLE_PATTERN, process)
            wait_until(lambda: window_test.notes_shown(display, window), START_TIMEOUT,
                       "the notes")
            display.xdotool("key", "--window", window, "Return")
            self.assertEqual(window_test.ended(process), 0)
            display.end_wine()
            display.msiexec("/x", windows_path(ARGS.msi), "/qn")
            self.assert_nothing_left(display)

    def test_a_newer_version_replaces_the_installed_one(self):
        newer_version = "%s.%d" % (".".join(ARGS.version.split(".")[:2]),
                                   int(ARGS.version.split(".")[2]) + 1)
        newer = os.path.join(self.scratch, "newer.msi")
        make_msi(newer, newer_version)
        with InstallerDisplay() as display:
            display.msiexec("/i", windows_path(ARGS.msi), "/qn")
            before = display.products()
            display.msiexec("/i", windows_path(newer), "/qn")
            self.installed_as_built(display, newer_version)
            self.assertFalse(set(before) & set(display.products()), "the old entry stays")
            # The older one does not go back over the newer one (Windows Installer's 1603, a
            # fatal error: the downgrade's message; Linux keeps the status's low byte).
            display.msiexec("/i", windows_path(ARGS.msi), "/qn", status=1603 % 256)
            self.installed_as_built(display, newer_version)
            display.msiexec("/x", windows_path(newer), "/qn")
            self.assert_nothing_left(display)


def make_msi(output, version, epoch=0):
    """The build's package of the same files with another version (make-msi.py as
    cmake/Package.cmake runs it)."""
    source = ARGS.source
    windows = os.path.join(source, "packaging", "windows")
    command = [sys.executable, os.path.join(windows, "make-msi.py"), output,
               "--epoch", str(epoch), "--version", version, "--display-version", version,
               "--wxs", os.path.join(windows, "pravelon.wxs"),
               "--desktop-entry", os.path.join(source, "packaging", "linux",
                                               "it.kov.Pravelon.desktop"),
               "--icon", os.path.join(source, "resources", "pravelon.ico"),
               "--program", ARGS.exe,
               "--text", "LICENSE.txt=" + os.path.join(source, "LICENSE"),
               "--text", "THIRD-PARTY-NOTICES.txt=" + os.path.join(windows,
                                                                 "THIRD-PARTY-NOTICES.txt")]
    commands.run(command, timeout=300)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("--msi", "--exe", "--source", "--version", "--prefixes"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    for name in ("msi", "exe", "source", "prefixes"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    window_test.PREFIXES = ARGS.prefixes
    window_test.prepare_template()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
