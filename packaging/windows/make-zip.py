#!/usr/bin/env python3
"""Writes the zip of Pravelon.exe and its texts, all in one top folder, with the same bytes for
the same files: members in name order, every one with the given time, the same modes, no owner
and no extra field. Text members get Windows line ends. Beside the zip, OUTPUT.zip.sha256 holds
its SHA-256 as `sha256sum --check` reads it.

    make-zip.py OUTPUT.zip SOURCE-DATE-EPOCH FOLDER NAME=PATH... [--text NAME=PATH...]
"""

import hashlib
import os
import sys
import time
import zipfile


def main():
    output, epoch, folder, *rest = sys.argv[1:]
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
        members[folder + "/" + name] = data
    # Zip times are local times of day, in steps of two seconds, from 1980.
    stamp = time.gmtime(max(int(epoch), 315532800))[:6]
    with zipfile.ZipFile(output + ".part", "w") as archive:
        top = zipfile.ZipInfo(folder + "/", date_time=stamp)
        top.create_system = 3  # the modes below are Unix ones
        top.external_attr = (0o040755 << 16) | 0x10  # a folder, for Windows too
        archive.writestr(top, b"")
        for name in sorted(members):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = 0o100644 << 16
            archive.writestr(info, members[name], compresslevel=9)
    with open(output + ".part", "rb") as written:
        digest = hashlib.sha256(written.read()).hexdigest()
    with open(output + ".sha256.part", "w", encoding="ascii", newline="\n") as checksum:
        checksum.write("%s  %s\n" % (digest, os.path.basename(output)))
    os.replace(output + ".part", output)
    os.replace(output + ".sha256.part", output + ".sha256")


if __name__ == "__main__":
    main()
