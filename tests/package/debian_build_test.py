#!/usr/bin/env python3
"""The Debian source package: `dpkg-buildpackage -us -uc -b` on a copy of the sources gives the
package and its debug symbols, lintian finds nothing to report on them, the program is
hardened, and the package holds what the quick `deb` target's package holds, with the same
control fields: one description of the package serves both.

    debian_build_test.py --source SOURCE-DIR --deb THE-DEB-TARGETS-PACKAGE [unittest arguments]
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import commands  # noqa: E402
import reproducible_test  # noqa: E402

ARGS = None
COMPARED_FIELDS = ("Package", "Version", "Architecture", "Maintainer", "Depends", "Recommends",
                   "Section", "Priority", "Homepage", "Description")


def files_of(deb):
    listing = commands.run(["dpkg-deb", "--contents", deb])
    return sorted(line.split()[5] for line in listing.splitlines())


def fields_of(deb):
    return {field: commands.run(["dpkg-deb", "--field", deb, field]).strip()
            for field in COMPARED_FIELDS}


class DebianSourcePackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="pravelon-dpkg-buildpackage-")
        source = os.path.join(cls.scratch, "pravelon")
        for name in reproducible_test.source_files(ARGS.source):
            target = os.path.join(source, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(os.path.join(ARGS.source, name), target, follow_symlinks=False)
        shutil.rmtree(os.path.join(source, "build"), ignore_errors=True)
        checked = subprocess.run(["dpkg-checkbuilddeps"], cwd=source, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, timeout=120)
        if checked.returncode != 0:
            raise AssertionError("the build dependencies are missing (apt-get build-dep ./): "
                                 + checked.stdout.decode(errors="replace"))
        jobs = min(8, os.cpu_count() or 1)
        env = dict(os.environ, DEB_BUILD_OPTIONS="parallel=%d" % jobs)
        env.pop("SOURCE_DATE_EPOCH", None)  # dpkg-buildpackage takes it from the changelog
        result = subprocess.run(["dpkg-buildpackage", "-us", "-uc", "-b"], cwd=source, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=3600)
        cls.log = result.stdout.decode(errors="replace")
        if result.returncode != 0:
            raise AssertionError("dpkg-buildpackage failed with status %d:\n%s"
                                 % (result.returncode, cls.log[-20000:]))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def built(self, pattern):
        found = glob.glob(os.path.join(self.scratch, pattern))
        self.assertEqual(len(found), 1, "%s among %s" % (pattern, os.listdir(self.scratch)))
        return found[0]

    def test_the_package_and_its_debug_symbols(self):
        package = self.built("pravelon_*.deb")
        symbols = self.built("pravelon-dbgsym_*.deb")
        self.assertEqual(os.path.basename(package), os.path.basename(ARGS.deb))
        self.assertIn("Auto-Built-Package: debug-symbols",
                      commands.run(["dpkg-deb", "--info", symbols]))
        # The unit tests ran in the build.
        self.assertRegex(self.log, r"\[  PASSED  \] \d+ tests")

    def test_lintian_finds_nothing_to_report(self):
        changes = self.built("pravelon_*.changes")
        result = subprocess.run(["lintian", "-E", "--pedantic", "--fail-on", "error,warning",
                                 changes], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                timeout=900)
        output = result.stdout.decode(errors="replace")
        remarks = [line for line in output.splitlines() if re.match(r"^[EW]: ", line)]
        self.assertEqual((result.returncode, remarks), (0, []), output)

    def test_the_program_is_hardened(self):
        with tempfile.TemporaryDirectory(prefix="pravelon-unpacked-") as unpacked:
            commands.run(["dpkg-deb", "-x", self.built("pravelon_*.deb"), unpacked])
            self.assertEqual(
                commands.hardening_problems(os.path.join(unpacked, "usr/bin/pravelon")), [])

    def test_blhc_finds_every_flag_in_the_build_log(self):
        # Every compiler and linker command is shown (a verbose build) with dpkg-buildflags'
        # flags, for C (the Wayland protocols' code) as for C++.
        self.assertIsNotNone(shutil.which("blhc"), "blhc is missing: install scripts/linux-packages.txt")
        log = os.path.join(self.scratch, "build.log")
        with open(log, "w") as file:
            file.write(self.log)
        result = subprocess.run(["blhc", "--all", log], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=300)
        output = result.stdout.decode(errors="replace")
        self.assertEqual((result.returncode, output.strip()), (0, ""), output[-5000:])
        self.assertRegex(self.log, r"(?m)^\S*(cc|gcc)\b.* -c \S*xdg-shell-protocol\.c")
        self.assertRegex(self.log, r"(?m)^\S*(c\+\+|g\+\+) .* -c \S*/startup/Main\.cpp")

    def test_the_same_contents_and_fields_as_the_deb_targets_package(self):
        package = self.built("pravelon_*.deb")
        self.assertEqual(files_of(package), files_of(ARGS.deb))
        self.assertEqual(fields_of(package), fields_of(ARGS.deb))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--deb", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.deb = os.path.abspath(ARGS.deb)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
