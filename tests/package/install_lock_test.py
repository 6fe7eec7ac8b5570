#!/usr/bin/env python3
"""scripts/install-packages.sh while another package manager holds the lock: it says so and
waits, then goes on once the lock is free, or once its limit has passed. The lock is a file of
the test's own, held by a process of its own as dpkg and apt hold theirs (fcntl), and apt-get
is a stand-in that writes down how it was called.

    install_lock_test.py --script scripts/install-packages.sh [unittest arguments]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "support"))
from screen import wait_until  # noqa: E402

SCRIPT = None
TIMEOUT = 120.0  # against hangs only

HOLDER = textwrap.dedent("""\
    import fcntl, sys
    with open(sys.argv[1], "w") as lock:
        fcntl.lockf(lock, fcntl.LOCK_EX)
        print("held", flush=True)
        sys.stdin.read()  # until the test closes it
    """)


class LockHolder:
    """A process that holds a lock on `path` until it is ended."""

    def __init__(self, path):
        self.process = subprocess.Popen([sys.executable, "-c", HOLDER, path],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = self.process.stdout.readline()
        if line.strip() != b"held":
            raise AssertionError("the lock holder ended with status %s" % self.process.wait())

    def release(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=TIMEOUT)
            self.process.stdout.close()


class WaitsForThePackageManager(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="pravelon-install-lock-")
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)
        self.locks = [os.path.join(self.scratch, name) for name in ("lock-frontend", "lists")]
        for lock in self.locks:
            open(lock, "w").close()
        self.calls = os.path.join(self.scratch, "apt-get-calls")
        apt_get = os.path.join(self.scratch, "apt-get")
        with open(apt_get, "w") as file:
            file.write('#!/bin/sh\necho "$*" >>"%s"\n' % self.calls)
        os.chmod(apt_get, 0o755)
        # A package no system has, so that the script has something to install.
        self.packages = os.path.join(self.scratch, "packages.txt")
        with open(self.packages, "w") as file:
            file.write("# what the test asks for\npravelon-test-no-such-package\n")
        self.env = dict(os.environ, PRAVELON_APT_GET=apt_get,
                        PRAVELON_PACKAGE_LOCKS=" ".join(self.locks))
        self.output = os.path.join(self.scratch, "output")

    def start(self, limit=600):
        env = dict(self.env, PRAVELON_LOCK_WAIT=str(limit))
        with open(self.output, "wb") as output:
            process = subprocess.Popen([SCRIPT, self.packages], env=env, stdout=output,
                                       stderr=subprocess.STDOUT)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process

    def said(self):
        with open(self.output, encoding="utf-8", errors="replace") as output:
            return output.read()

    def apt_get_calls(self):
        if not os.path.exists(self.calls):
            return []
        with open(self.calls) as calls:
            return calls.read().splitlines()

    def ended(self, process):
        wait_until(lambda: process.poll() is not None, TIMEOUT, "the script's end")
        self.assertEqual(process.returncode, 0, self.said())

    def test_waits_while_either_lock_is_held_then_installs(self):
        for lock in self.locks:
            with self.subTest(lock=os.path.basename(lock)):
                if os.path.exists(self.calls):
                    os.remove(self.calls)
                holder = LockHolder(lock)
                self.addCleanup(holder.release)
                process = self.start()
                wait_until(lambda: "waiting" in self.said() or process.poll() is not None,
                           TIMEOUT, "the script to say that it waits")
                self.assertIsNone(process.poll(), self.said())
                self.assertIn("pravelon: another package manager is at work (%s is held by "
                              "process %d (python" % (lock, holder.process.pid), self.said())
                self.assertEqual(self.apt_get_calls(), [], "apt-get ran while the lock was held")
                holder.release()
                self.ended(process)
                calls = self.apt_get_calls()
                self.assertEqual(len(calls), 2, calls)
                self.assertRegex(calls[0], r"^-o DPkg::Lock::Timeout=\d+ update -qq$")
                self.assertRegex(calls[1], r"^-o DPkg::Lock::Timeout=\d+ install -y -qq "
                                 r"--no-install-recommends pravelon-test-no-such-package$")

    def test_goes_on_when_its_limit_has_passed(self):
        holder = LockHolder(self.locks[0])
        self.addCleanup(holder.release)
        process = self.start(limit=1)
        self.ended(process)
        self.assertIn("%s is held by process %d" % (self.locks[0], holder.process.pid),
                      self.said())
        self.assertIn("still after 1 s; going on", self.said())
        # apt-get is run, with no time left to wait: it says itself what holds the lock.
        self.assertEqual([call.split()[1] for call in self.apt_get_calls()],
                         ["DPkg::Lock::Timeout=0"] * 2)

    def test_no_wait_and_no_message_when_no_lock_is_held(self):
        process = self.start()
        self.ended(process)
        self.assertNotIn("waiting", self.said())
        self.assertEqual(len(self.apt_get_calls()), 2, self.said())


def main():
    global SCRIPT
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    known, rest = parser.parse_known_args()
    SCRIPT = os.path.abspath(known.script)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
