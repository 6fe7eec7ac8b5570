#!/usr/bin/env python3
"""Builds the sources once more in another folder (another path, another umask, another time
zone) and compares what is shipped, byte for byte, with this build's.

    reproducible_test.py --source SOURCE-DIR --preset PRESET --epoch-file FILE
                         --target TARGET... --compare RELATIVE-PATH=THIS-BUILDS-FILE...
"""

import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import commands  # noqa: E402

ARGS = None


def source_files(source):
    """The files of the sources as they are on disk: what git knows of and does not ignore, or,
    outside a clone, everything but the build folders."""
    try:
        listed = subprocess.run(["git", "ls-files", "-z", "--cached", "--others",
                                 "--exclude-standard"], cwd=source, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, check=True, timeout=120).stdout
        return [name for name in listed.decode().split("\0")
                if name and os.path.lexists(os.path.join(source, name))]
    except (OSError, subprocess.CalledProcessError):
        return [os.path.relpath(os.path.join(where, name), source)
                for where, folders, names in os.walk(source)
                for name in names if not os.path.relpath(where, source).startswith("build")]


def epoch():
    """The time this build's packages carry, as its last configure found it: read when the test
    runs, after building the packages has configured again for a new commit."""
    with open(ARGS.epoch_file) as written:
        return written.read().strip()


class ReproducibleBuild(unittest.TestCase):
    def test_another_folder_gives_the_same_bytes(self):
        scratch = tempfile.mkdtemp(prefix="pravelon-elsewhere-")
        try:
            copy = os.path.join(scratch, "a", "longer", "path", "to", "pravelon")
            for name in source_files(ARGS.source):
                target = os.path.join(copy, name)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                shutil.copy2(os.path.join(ARGS.source, name), target, follow_symlinks=False)
            env = dict(os.environ, TZ="Pacific/Kiritimati", SOURCE_DATE_EPOCH=epoch())
            build = lambda command: commands.run(command, cwd=copy, env=env, timeout=3600,
                                                preexec_fn=lambda: os.umask(0o077))
            build(["cmake", "--preset", ARGS.preset, "-DBUILD_TESTING=OFF"])
            jobs = str(min(8, os.cpu_count() or 1))
            build(["cmake", "--build", "--preset", ARGS.preset, "-j", jobs, "--target"]
                  + ARGS.target)
            for pair in ARGS.compare:
                relative, ours = pair.split("=", 1)
                theirs = os.path.join(copy, "build", ARGS.preset, relative)
                with self.subTest(relative):
                    self.assertTrue(filecmp.cmp(ours, theirs, shallow=False),
                                    "%s and %s differ" % (ours, theirs))
        finally:
            shutil.rmtree(scratch, ignore_errors=True)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--preset", required=True)
    parser.add_argument("--epoch-file", required=True)
    parser.add_argument("--target", nargs="+", required=True)
    parser.add_argument("--compare", nargs="+", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
