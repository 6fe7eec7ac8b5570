"""Running the tools the tests of the shipped program use."""

import re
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


def hardening_problems(program):
    """What plain hardening-check finds missing in a program: PIE, stack protector, fortified
    functions, read-only relocations, immediate binding, control-flow protection. (Stack clash
    protection it reports as unknown where no function has a frame large enough to probe.)"""
    result = subprocess.run(["hardening-check", program],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    output = result.stdout.decode(errors="replace")
    problems = [line.strip() for line in output.splitlines()
                if re.search(r": no\b", line) and "(ignored)" not in line]
    return problems if problems or result.returncode == 0 else [output]
