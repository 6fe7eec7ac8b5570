"""Running the tools the tests of the shipped program use."""

import subprocess


def run(command, **kwargs):
    """Runs a command; a failure says what it wrote."""
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            timeout=kwargs.pop("timeout", 600), **kwargs)
    output = result.stdout.decode(errors="replace")
    if result.returncode != 0:
        raise AssertionError("%s failed with status %d:\n%s"
                             % (" ".join(command), result.returncode, output))
    return output
