#!/usr/bin/env python3
"""Builds the Windows Installer package of Pravelon.exe with wixl (Debian's msitools) from
pravelon.wxs, with the same bytes for the same files and version wherever it is built:

- the product and package codes are derived from the version (a new version, new codes; the
  UpgradeCode, which ties the versions together, is fixed in pravelon.wxs);
- the files are laid out with the given time, which the cabinet records;
- the summary information, where wixl writes a random package code and the time of the build,
  is given the derived code and the given time afterwards (msi_summary.py).

The shortcut takes its name and description from the desktop entry, so that the Start menu
and the Linux menus call the program the same.

    make-msi.py OUTPUT.msi --epoch SOURCE-DATE-EPOCH --version 1.0.0 --display-version 1.00
                --wxs pravelon.wxs --desktop-entry it.kov.Pravelon.desktop --icon pravelon.ico
                --program Pravelon.exe --text NAME=PATH...
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import msi_summary  # noqa: E402

# The codes of every version are names in this space.
CODES = uuid.uuid5(uuid.NAMESPACE_URL, "https://kov.it/pravelon/msi")


def codes_of(version):
    """The product code and the package code of a version, as Windows Installer spells them."""
    def code(what):
        return "{%s}" % str(uuid.uuid5(CODES, "%s %s" % (what, version))).upper()
    return code("product"), code("package")


def desktop_entry(path):
    """The keys of the [Desktop Entry] group of a desktop entry file."""
    keys = {}
    group = None
    with open(path, encoding="utf-8") as file:
        for line in file:
            line = line.strip()
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                keys[key.strip()] = value.strip()
    return keys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--epoch", type=int, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--display-version", required=True)
    parser.add_argument("--wxs", required=True)
    parser.add_argument("--desktop-entry", required=True)
    parser.add_argument("--icon", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--text", action="append", default=[], metavar="NAME=PATH")
    parser.add_argument("--wixl", default="wixl")
    args = parser.parse_args()

    if shutil.which(args.wixl) is None:
        sys.exit("make-msi.py: %s is missing (Debian's wixl: scripts/windows-packages.txt)"
                 % args.wixl)
    entry = desktop_entry(args.desktop_entry)
    product_code, package_code = codes_of(args.version)
    output = os.path.abspath(args.output)
    with tempfile.TemporaryDirectory(prefix="msi-", dir=os.path.dirname(output)) as stage:
        shutil.copyfile(args.program, os.path.join(stage, "Pravelon.exe"))
        shutil.copyfile(args.icon, os.path.join(stage, "pravelon.ico"))
        for text in args.text:
            name, path = text.split("=", 1)
            with open(path, "rb") as file:
                data = file.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
            with open(os.path.join(stage, name), "wb") as file:
                file.write(data)
        for name in os.listdir(stage):
            os.utime(os.path.join(stage, name), (args.epoch, args.epoch))
        part = os.path.join(stage, "package.msi")
        defines = {
            "Version": args.version,
            "DisplayVersion": args.display_version,
            "ProductCode": product_code,
            "PackageCode": package_code,
            "ShortcutName": entry["Name"],
            "ShortcutDescription": entry.get("Comment[it]", entry.get("Comment", "")),
        }
        command = [args.wixl, "--arch", "x64", "--output", part]
        for name, value in defines.items():
            command += ["--define", "%s=%s" % (name, value)]
        command.append(os.path.abspath(args.wxs))
        result = subprocess.run(command, cwd=stage, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT)
        if result.returncode != 0 or not os.path.exists(part):
            sys.exit("make-msi.py: wixl failed with status %d:\n%s"
                     % (result.returncode, result.stdout.decode(errors="replace")))
        msi_summary.set_summary(part, package_code, args.epoch)
        os.replace(part, output)


if __name__ == "__main__":
    main()
