#!/usr/bin/env python3
"""The Debian package: lintian on it, then installed with apt-get into a minimal Debian 12
root of its own, the program started there on a virtual display and ended through its button,
and the package removed again with nothing of it left; the package's own tests (debian/tests)
run by autopkgtest in such a root; the program's hardening.

The minimal root (debootstrap --variant=minbase) is made once a machine and kept in a cache
folder: PRAVELON_TEST_ROOTS, else /var/cache/pravelon-test-roots for root, else
$XDG_CACHE_HOME/pravelon-test-roots. It is made under a temporary name and renamed when
complete, under a lock, so that runs side by side make it once. Each run works on a copy.
Debootstrap takes the Debian mirror of this machine's own apt sources (PRAVELON_DEBIAN_MIRROR
overrides it).

    deb_test.py --deb PACKAGE.deb --source SOURCE-DIR [unittest arguments]
"""

import argparse
import fcntl
import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import commands  # noqa: E402
import shipped  # noqa: E402

DEB = SOURCE = None
SUITE = "bookworm"
DEFAULT_MIRROR = "http://deb.debian.org/debian"
CHROOT_ENV = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL": "C.UTF-8",
              "DEBIAN_FRONTEND": "noninteractive", "HOME": "/root"}


def apt_sources():
    """(URI, suites, components) of every binary source of this machine's apt."""
    found = []
    for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
        try:
            lines = open(path, encoding="utf-8").read().splitlines()
        except OSError:
            continue
        for line in lines:
            words = re.sub(r"\[[^]]*\]", " ", line.split("#", 1)[0]).split()
            if len(words) >= 3 and words[0] == "deb":
                found.append((words[1], [words[2]], words[3:]))
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        with open(path, encoding="utf-8") as file:
            stanzas = re.split(r"\n\s*\n", file.read())
        for stanza in stanzas:
            fields = dict(re.findall(r"(?m)^([A-Za-z-]+):[ \t]*(.*)$", stanza))
            if "deb" in fields.get("Types", "").split() and fields.get("Enabled", "yes") != "no":
                for uri in fields.get("URIs", "").split():
                    found.append((uri, fields.get("Suites", "").split(),
                                  fields.get("Components", "").split()))
    return found


def debian_mirror():
    """The mirror this machine takes Debian 12's main packages from."""
    if os.environ.get("PRAVELON_DEBIAN_MIRROR"):
        return os.environ["PRAVELON_DEBIAN_MIRROR"]
    for uri, suites, components in apt_sources():
        if SUITE in suites and "main" in components:
            return uri
    return DEFAULT_MIRROR


def cache_folder():
    if os.environ.get("PRAVELON_TEST_ROOTS"):
        return os.environ["PRAVELON_TEST_ROOTS"]
    if os.geteuid() == 0:
        return "/var/cache/pravelon-test-roots"
    base = os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache")
    return os.path.join(base, "pravelon-test-roots")


def chroot(root, *command, timeout=900):
    return commands.run(["chroot", root] + list(command), env=CHROOT_ENV, timeout=timeout)


def minimal_root(mirror):
    """The cached minimal Debian 12 root for this mirror, made if it is missing."""
    folder = cache_folder()
    os.makedirs(folder, exist_ok=True)
    name = "debian12-minbase-" + hashlib.sha256(mirror.encode()).hexdigest()[:12]
    root = os.path.join(folder, name)
    with open(root + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.isdir(root):
            building = tempfile.mkdtemp(prefix=name + ".making-", dir=folder)
            try:
                commands.run(["debootstrap", "--variant=minbase", SUITE, building, mirror],
                            timeout=3600)
            except AssertionError as error:
                shutil.rmtree(building, ignore_errors=True)
                raise AssertionError("the minimal Debian 12 root cannot be made with "
                                     "debootstrap from %s: %s" % (mirror, error)) from None
            os.rename(building, root)
    return root


class InDebianRoot(shipped.VirtualDisplay):
    """A virtual display whose programs run inside a Debian root (the X server's abstract
    socket reaches into it)."""

    root = None

    def command(self, program):
        return ["chroot", self.root, program]


class RootCopy:
    """A copy of the cached minimal Debian 12 root with the package beside it as
    /tmp/pravelon.deb, apt's lists fetched and /proc mounted (the program finds its own folder
    through /proc, as on any running system); removed at the end."""

    def __enter__(self):
        for tool in ("debootstrap", "chroot"):
            if shutil.which(tool) is None:
                raise AssertionError(tool + " is missing: install scripts/linux-packages.txt")
        if os.geteuid() != 0:
            raise AssertionError("making and entering a Debian root needs root")
        cached = minimal_root(debian_mirror())
        self.work = tempfile.mkdtemp(prefix="work-", dir=os.path.dirname(cached))
        self.root = os.path.join(self.work, "root")
        self.proc = os.path.join(self.root, "proc")
        try:
            commands.run(["cp", "-a", cached, self.root])
            shutil.copy("/etc/resolv.conf", os.path.join(self.root, "etc", "resolv.conf"))
            shutil.copy(DEB, os.path.join(self.root, "tmp", "pravelon.deb"))
            chroot(self.root, "apt-get", "-q", "update")
            commands.run(["mount", "-t", "proc", "proc", self.proc])
        except BaseException:
            self.__exit__()
            raise
        return self.root

    def __exit__(self, *exc):
        if os.path.ismount(self.proc):
            commands.run(["umount", self.proc])
        if not os.path.ismount(self.proc):  # never remove /proc
            shutil.rmtree(self.work, ignore_errors=True)
        return False


class DebianPackage(unittest.TestCase):
    def test_lintian_finds_nothing_to_report(self):
        result = subprocess.run(["lintian", "-E", "--pedantic", "--fail-on", "error,warning", DEB],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=900)
        output = result.stdout.decode()
        remarks = [line for line in output.splitlines() if re.match(r"^[EW]: ", line)]
        self.assertEqual((result.returncode, remarks), (0, []), output)

    def test_the_program_is_hardened(self):
        self.assertIsNotNone(shutil.which("hardening-check"),
                             "hardening-check is missing: install scripts/linux-packages.txt")
        with tempfile.TemporaryDirectory(prefix="pravelon-unpacked-") as unpacked:
            commands.run(["dpkg-deb", "-x", DEB, unpacked])
            for program in ("usr/bin/pravelon", "usr/libexec/pravelon/pravelon-x11",
                            "usr/libexec/pravelon/pravelon-wayland"):
                self.assertEqual(commands.hardening_problems(os.path.join(unpacked, program)), [],
                                 program)

    def test_debians_stb_is_linked_and_a_dependency(self):
        # stb_image from Debian's shared libstb0, found by dpkg-shlibdeps, not compiled in.
        depends = commands.run(["dpkg-deb", "--field", DEB, "Depends"])
        self.assertRegex(depends, r"\blibstb0 \(>= [^)]+\)")
        with tempfile.TemporaryDirectory(prefix="pravelon-unpacked-") as unpacked:
            commands.run(["dpkg-deb", "-x", DEB, unpacked])
            # Each back end's program decodes the pictures.
            for name in ("pravelon-x11", "pravelon-wayland"):
                with self.subTest(name):
                    program = os.path.join(unpacked, "usr/libexec/pravelon", name)
                    self.assertIn("Shared library: [libstb.so.0]",
                                  commands.run(["readelf", "-d", program]))
                    imported = commands.run(["nm", "-D", "--undefined-only", program])
                    self.assertRegex(imported, r"(?m)\bU stbi_load_from_memory$")

    def test_the_copyright_names_the_generated_wayland_code(self):
        # Each protocol whose generated code is linked in (its interface's name is in the
        # program): its holders and its licence, as Debian's description of it gives them, in
        # the package's copyright file.
        protocols = {
            "stable/xdg-shell/xdg-shell.xml": "xdg_wm_base",
            "stable/viewporter/viewporter.xml": "wp_viewporter",
            "unstable/xdg-decoration/xdg-decoration-unstable-v1.xml":
                "zxdg_decoration_manager_v1",
            "staging/fractional-scale/fractional-scale-v1.xml": "wp_fractional_scale_manager_v1",
        }
        with tempfile.TemporaryDirectory(prefix="pravelon-unpacked-") as unpacked:
            commands.run(["dpkg-deb", "-x", DEB, unpacked])
            with open(os.path.join(unpacked, "usr/libexec/pravelon/pravelon-wayland"),
                      "rb") as program:
                names = set(re.findall(rb"[a-z0-9_]+", program.read()))
            with open(os.path.join(unpacked, "usr/share/doc/pravelon/copyright"),
                      encoding="utf-8") as shipped_copyright:
                copyright = shipped_copyright.read()
        words = lambda text: " ".join(text.replace("\n .\n", "\n").split())
        for xml, interface in protocols.items():
            with self.subTest(xml):
                self.assertIn(interface.encode(), names, "the program has no %s" % interface)
                with open(os.path.join("/usr/share/wayland-protocols", xml),
                          encoding="utf-8") as description:
                    notice = re.search(r"<copyright>(.*?)</copyright>", description.read(),
                                       re.S).group(1)
                holders = re.findall(r"(?m)^\s*Copyright ©\s*(\S+)\s+(.+?)\s*$", notice)
                self.assertTrue(holders, notice)
                for years, holder in holders:
                    self.assertRegex(copyright, r"(?m)^(Copyright:)? +%s %s$"
                                     % (re.escape(years), re.escape(holder)))
                licence = re.sub(r"(?m)^\s*Copyright ©.*$", "", notice)
                self.assertIn(words(licence), words(copyright))

    def test_installed_run_and_removed_in_a_minimal_debian_12(self):
        with RootCopy() as root:
            packages_before = chroot(root, "dpkg-query", "-W")
            chroot(root, "apt-get", "-q", "-y", "--no-install-recommends", "install",
                   "/tmp/pravelon.deb")
            listed = chroot(root, "dpkg", "-L", "pravelon").split()
            self.assertIn("/usr/bin/pravelon", listed)
            self.assertIn("/usr/share/applications/it.kov.Pravelon.desktop", listed)
            installed = chroot(root, "dpkg-query", "-W", "-f", "${Depends}", "pravelon")
            self.assertIn("libsystemd0", chroot(
                root, "dpkg-query", "-W", "-f", "${Recommends}", "pravelon"))
            # Both back ends' programs are seen by dpkg-shlibdeps.
            for library in ("libxft2", "libxrandr2", "libwayland-client0", "libdecor-0-0"):
                self.assertIn(library, installed)
            for font in ("fonts-liberation2", "fonts-urw-base35"):
                self.assertIn(font, installed)
                self.assertIn("install ok installed", chroot(
                    root, "dpkg-query", "-W", "-f", "${Status}", font))

            InDebianRoot.root = root
            with InDebianRoot() as display:
                status = shipped.shows_its_notes_and_ends_through_its_button(
                    display, "/usr/bin/pravelon", "pravelon-in-debian12")
                self.assertEqual(status, 0)

            chroot(root, "apt-get", "-q", "-y", "purge", "--autoremove", "pravelon")
            self.assertEqual(chroot(root, "dpkg-query", "-W"), packages_before)
            left = [path for path in listed
                    if os.path.lexists(root + path) and not os.path.isdir(root + path)]
            self.assertEqual(left, [])
            for folder in ("/usr/share/doc/pravelon", "/var/lib/dpkg/info/pravelon.list"):
                self.assertFalse(os.path.lexists(root + folder), folder)

    def test_autopkgtest_passes_with_the_package_installed_in_a_minimal_debian_12(self):
        """debian/tests run by autopkgtest's null runner inside the root, as a distribution's
        test machine would run them on the installed package."""
        with RootCopy() as root:
            shutil.copytree(os.path.join(SOURCE, "debian"), os.path.join(root, "tmp", "source",
                                                                         "debian"))
            chroot(root, "apt-get", "-q", "-y", "--no-install-recommends", "install",
                   "/tmp/pravelon.deb", "autopkgtest")
            # -B: the tests take the installed package, and the source is not built.
            result = subprocess.run(["chroot", root, "autopkgtest", "-B", "/tmp/source/", "--",
                                     "null"], env=CHROOT_ENV, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, timeout=1800)
            output = result.stdout.decode(errors="replace")
            self.assertEqual(result.returncode, 0, output)
            self.assertRegex(output, r"(?m)^window +PASS$", output)


def main():
    global DEB, SOURCE
    parser = argparse.ArgumentParser()
    parser.add_argument("--deb", required=True)
    parser.add_argument("--source", required=True)
    known, rest = parser.parse_known_args()
    DEB, SOURCE = os.path.abspath(known.deb), os.path.abspath(known.source)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
