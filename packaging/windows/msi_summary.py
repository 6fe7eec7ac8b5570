"""The summary information of a Windows Installer package, rewritten in place.

wixl writes a new random revision number (the package code) and the time of the build into the
package's summary information: the only bytes by which two builds of the same sources differ.
set_summary() puts the given code and time there instead. The stream keeps its size (the code
is always 38 characters, a time 8 bytes), so only those bytes of the file change.

The package is a compound file (MS-CFB): sectors chained by the FAT, small streams in 64-byte
mini sectors chained by the mini FAT inside the root entry's stream. The summary information
is a property set (MS-OLEPS) in the stream "\\x05SummaryInformation".
"""

import struct

SIGNATURE = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"
SUMMARY_STREAM = "\x05SummaryInformation"
END_OF_CHAIN = 0xFFFFFFFE
PID_REVNUMBER = 9
PID_CREATE_DTM = 12
PID_LASTSAVE_DTM = 13
VT_LPSTR = 30
VT_FILETIME = 64
# 100-nanosecond steps from 1601-01-01 to 1970-01-01.
FILETIME_OF_1970 = 116444736000000000


class CompoundFile:
    """Where the bytes of a compound file's streams lie in the file."""

    def __init__(self, data):
        if data[:8] != SIGNATURE:
            raise ValueError("not a compound file")
        self.data = data
        self.sector_size = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        self.mini_size = 1 << struct.unpack_from("<H", data, 0x20)[0]
        self.mini_cutoff, first_mini_fat = struct.unpack_from("<II", data, 0x38)
        first_directory = struct.unpack_from("<I", data, 0x30)[0]
        fat_sectors = [s for s in struct.unpack_from("<109I", data, 0x4C) if s < END_OF_CHAIN]
        next_difat = struct.unpack_from("<I", data, 0x44)[0]
        per_sector = self.sector_size // 4
        while next_difat < END_OF_CHAIN:
            entries = struct.unpack_from("<%dI" % per_sector, data, self.offset(next_difat))
            fat_sectors += [s for s in entries[:-1] if s < END_OF_CHAIN]
            next_difat = entries[-1]
        self.fat = []
        for sector in fat_sectors:
            self.fat += struct.unpack_from("<%dI" % per_sector, data, self.offset(sector))
        self.mini_fat = []
        for sector in self.chain(first_mini_fat):
            self.mini_fat += struct.unpack_from("<%dI" % per_sector, data, self.offset(sector))
        self.directory = []
        for sector in self.chain(first_directory):
            for at in range(self.offset(sector), self.offset(sector) + self.sector_size, 128):
                length, kind = struct.unpack_from("<HB", data, at + 64)
                name = data[at:at + max(length - 2, 0)].decode("utf-16-le")
                start, size = struct.unpack_from("<IQ", data, at + 116)
                self.directory.append((name, kind, start, size))
        self.mini_stream = [self.offset(s) for s in self.chain(self.directory[0][2])]

    def offset(self, sector):
        return (sector + 1) * self.sector_size

    def chain(self, start):
        sectors = []
        while start < END_OF_CHAIN:
            if start >= len(self.fat) or len(sectors) > len(self.fat):
                raise ValueError("a broken sector chain")
            sectors.append(start)
            start = self.fat[start]
        return sectors

    def pieces(self, name):
        """The (offset, length) pieces of the file that hold the stream `name`, in order."""
        for entry_name, kind, start, size in self.directory:
            if entry_name == name and kind == 2:
                break
        else:
            raise ValueError("no stream %r" % name)
        if size >= self.mini_cutoff:
            sectors, step, where = self.chain(start), self.sector_size, self.offset
        else:
            sectors, step = [], self.mini_size
            while start < END_OF_CHAIN:
                if start >= len(self.mini_fat) or len(sectors) > len(self.mini_fat):
                    raise ValueError("a broken mini sector chain")
                sectors.append(start)
                start = self.mini_fat[start]
            per_sector = self.sector_size // self.mini_size

            def where(mini):
                big = mini // per_sector
                if big >= len(self.mini_stream):
                    raise ValueError("a mini sector past the mini stream")
                return self.mini_stream[big] + (mini % per_sector) * self.mini_size
        pieces = []
        for sector in sectors:
            length = min(step, size - sum(p[1] for p in pieces))
            if length <= 0:
                break
            pieces.append((where(sector), length))
        return pieces


    def streams(self):
        """Every stream of the file by name, with its bytes."""
        return {name: b"".join(self.data[at:at + length] for at, length in self.pieces(name))
                for name, kind, _, _ in self.directory if kind == 2}


def property_offsets(stream):
    """Where each property's value begins in a property set stream, by its id, and its type."""
    sets = struct.unpack_from("<I", stream, 24)[0]
    if sets < 1:
        raise ValueError("a property set stream without a set")
    section = struct.unpack_from("<I", stream, 44)[0]
    count = struct.unpack_from("<I", stream, section + 4)[0]
    found = {}
    for i in range(count):
        pid, at = struct.unpack_from("<II", stream, section + 8 + 8 * i)
        kind = struct.unpack_from("<I", stream, section + at)[0]
        found[pid] = (section + at + 4, kind)
    return found


def set_summary(path, revision, epoch):
    """Writes `revision` ("{GUID}") as the package's revision number and `epoch` (seconds since
    1970) as its times of creation and last save."""
    with open(path, "rb") as file:
        data = bytearray(file.read())
    pieces = CompoundFile(bytes(data)).pieces(SUMMARY_STREAM)
    stream = bytearray(b"".join(data[at:at + length] for at, length in pieces))
    properties = property_offsets(stream)
    for pid in (PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM):
        if pid not in properties:
            raise ValueError("the summary information has no property %d" % pid)
    at, kind = properties[PID_REVNUMBER]
    size = struct.unpack_from("<I", stream, at)[0]
    code = revision.encode("ascii") + b"\0"
    if kind != VT_LPSTR or size != len(code):
        raise ValueError("the revision number is not a code of %d characters" % (len(code) - 1))
    stream[at + 4:at + 4 + size] = code
    filetime = FILETIME_OF_1970 + int(epoch) * 10_000_000
    for pid in (PID_CREATE_DTM, PID_LASTSAVE_DTM):
        at, kind = properties[pid]
        if kind != VT_FILETIME:
            raise ValueError("property %d is no time" % pid)
        struct.pack_into("<Q", stream, at, filetime)
    read = 0
    for at, length in pieces:
        data[at:at + length] = stream[read:read + length]
        read += length
    with open(path, "wb") as file:
        file.write(data)
