#!/usr/bin/env python3
"""Writes the zip of Pravelon.exe and its texts with the same bytes for the same files: members
in name order, every one with the given time, the same modes, no owner and no extra field.
Text members get Windows line ends.

    make-zip.py OUTPUT.zip SOURCE-DATE-EPOCH NAME=PATH... [--text NAME=PATH...]
"""

import os
import sys
import time
import zipfile


def main():
    output, epoch, *rest = sys.argv[1:]
    members = {}
    text = False
    for argument in rest:
        if argument == "--text":
            text = True
            continue
        name, path = argument.split("=", 1)
        with open(path, "rb") as file:
            data = file.read()
        if text:
            data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        members[name] = data
    # Zip times are local times of day, in steps of two seconds, from 1980.
    stamp = time.gmtime(max(int(epoch), 315532800))[:6]
    with zipfile.ZipFile(output + ".part", "w") as archive:
        for name in sorted(members):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # the modes below are Unix ones
            info.external_attr = 0o100644 << 16
            archive.writestr(info, members[name], compresslevel=9)
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main()
