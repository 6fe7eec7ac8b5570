#!/usr/bin/env python3
"""The signing step (packaging/windows/sign.sh) with a throwaway certificate made here: the
program and the MSI signed, the signatures verified, the detached signature put back on the
unsigned build giving the signed file byte for byte, and the signature removed giving the
unsigned build back; and the step refusing what it must not sign with.

    sign_test.py --sign SIGN.SH --exe PRAVELON.EXE --msi PACKAGE.msi --keep-out FOLDER
                 [unittest arguments]

FOLDER is inside the source tree (the build's folder): a key there must be refused.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                os.pardir, "packaging", "windows"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import commands  # noqa: E402
import msi_summary  # noqa: E402

ARGS = None


def run(command, **kwargs):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            timeout=300, **kwargs)
    return result.returncode, result.stdout.decode(errors="replace")


def read(path):
    with open(path, "rb") as file:
        return file.read()


def make_certificate(folder, pass_phrase=None):
    """A self-signed code-signing certificate and its key, in `folder`."""
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    command = ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-days", "2",
               "-subj", "/CN=Pravelon test signing", "-addext",
               "extendedKeyUsage=codeSigning", "-keyout", key, "-out", cert]
    command += ["-passout", "pass:" + pass_phrase] if pass_phrase else ["-noenc"]
    commands.run(command)
    return cert, key


class Signing(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="pravelon-signing-")
        cls.cert, cls.key = make_certificate(cls.scratch)
        cls.unsigned = {}
        for path in (ARGS.exe, ARGS.msi):
            cls.unsigned[os.path.basename(path)] = shutil.copy(path, cls.scratch)
        cls.out = os.path.join(cls.scratch, "signed")
        # The certificate and the key from the environment, as a release manager sets them.
        env = dict(os.environ, PRAVELON_SIGNING_CERT=cls.cert, PRAVELON_SIGNING_KEY=cls.key)
        cls.said = commands.run([ARGS.sign, "--out", cls.out, *cls.unsigned.values()], env=env)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def test_signed_verified_and_the_detached_signature_gives_the_signed_file(self):
        for name, unsigned in self.unsigned.items():
            with self.subTest(name):
                signed = os.path.join(self.out, name)
                self.assertIn("signed " + signed, self.said)
                self.assertNotEqual(read(signed), read(unsigned))
                verified = commands.run(["osslsigncode", "verify", "-CAfile", self.cert, "-in", signed])
                self.assertIn("Succeeded", verified)
                self.assertIn("Pravelon test signing", verified)
                attached = os.path.join(self.scratch, "attached-" + name)
                commands.run(["osslsigncode", "attach-signature", "-sigin", signed + ".p7s",
                         "-CAfile", self.cert, "-in", unsigned, "-out", attached])
                self.assertEqual(read(attached), read(signed), "unsigned build + signature")

    def test_the_signature_removed_gives_the_unsigned_build(self):
        for name, unsigned in self.unsigned.items():
            with self.subTest(name):
                removed = os.path.join(self.scratch, "removed-" + name)
                commands.run(["osslsigncode", "remove-signature", "-in",
                         os.path.join(self.out, name), "-out", removed])
                if name.endswith(".msi"):
                    # osslsigncode writes the compound file anew, its streams in an order of
                    # its own: the same streams with the same bytes.
                    self.assertEqual(msi_summary.CompoundFile(read(removed)).streams(),
                                     msi_summary.CompoundFile(read(unsigned)).streams())
                else:
                    self.assertEqual(read(removed), read(unsigned))

    def test_a_key_with_a_pass_phrase_from_a_file(self):
        folder = tempfile.mkdtemp(dir=self.scratch)
        cert, key = make_certificate(folder, pass_phrase="s3greto")
        pass_file = os.path.join(folder, "pass")
        for phrase, works in (("s3greto", True), ("sbagliato", False)):
            with self.subTest(phrase=phrase):
                with open(pass_file, "w") as file:
                    file.write(phrase + "\n")
                out = os.path.join(folder, phrase)
                status, said = run([ARGS.sign, "--cert", cert, "--key", key, "--pass-file",
                                    pass_file, "--out", out, ARGS.exe])
                self.assertEqual(status == 0, works, said)
                self.assertEqual(os.path.exists(os.path.join(out, "Pravelon.exe")), works)
                if not works:
                    self.assertIn("signing %s failed" % ARGS.exe, said)

    def test_refused_without_a_certificate_or_with_one_inside_the_source_tree(self):
        in_tree = tempfile.mkdtemp(prefix="signing-", dir=ARGS.keep_out)
        self.addCleanup(shutil.rmtree, in_tree, ignore_errors=True)
        key_in_tree = shutil.copy(self.key, in_tree)
        cases = [
            ([], "no certificate: give --cert FILE or set PRAVELON_SIGNING_CERT"),
            (["--cert", self.cert], "no key: give --key FILE or set PRAVELON_SIGNING_KEY"),
            (["--cert", self.cert, "--key", os.path.join(self.scratch, "missing.pem")],
             "cannot read"),
            (["--cert", self.cert, "--key", key_in_tree], "is inside the source tree"),
        ]
        env = {name: value for name, value in os.environ.items()
               if not name.startswith("PRAVELON_SIGNING_")}
        for options, message in cases:
            with self.subTest(options=options):
                out = os.path.join(in_tree, "out")
                status, said = run([ARGS.sign, *options, "--out", out, ARGS.exe], env=env)
                self.assertEqual(status, 1, said)
                self.assertIn(message, said)
                self.assertFalse(os.path.exists(out), "something was written")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("--sign", "--exe", "--msi", "--keep-out"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
