#!/usr/bin/env python3
"""The picture generator makes every committed picture again, byte for byte, so that a picture
and its drawing never drift apart.

    generator_test.py RESOURCES_FOLDER
"""

import filecmp
import os
import subprocess
import sys
import tempfile
import unittest

RESOURCES = None
PICTURE_ENDINGS = (".ico", ".bmp", ".png")


def files_under(folder, endings=None):
    """The files under folder, as paths relative to it, in order."""
    found = []
    for parent, _, names in os.walk(folder):
        for name in names:
            if endings is None or name.endswith(endings):
                found.append(os.path.relpath(os.path.join(parent, name), folder))
    return sorted(found)


class Generator(unittest.TestCase):
    def test_writes_the_committed_pictures_again(self):
        committed = files_under(RESOURCES, PICTURE_ENDINGS)
        self.assertIn("logo_kovg_3x.png", committed)
        with tempfile.TemporaryDirectory() as folder:
            result = subprocess.run(
                [sys.executable, os.path.join(RESOURCES, "generate_images.py"), folder],
                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            self.assertEqual(result.returncode, 0, result.stderr.decode())
            written = files_under(folder)
            # Every committed picture is written, and nothing it does not commit.
            self.assertEqual(written, committed)
            differ = [name for name in written
                      if not filecmp.cmp(os.path.join(folder, name),
                                         os.path.join(RESOURCES, name), shallow=False)]
            self.assertEqual(differ, [], "written otherwise than committed")


if __name__ == "__main__":
    RESOURCES = sys.argv.pop(1)
    unittest.main(verbosity=2)
