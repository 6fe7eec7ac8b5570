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
    """What hardening-check finds missing in a program, of the protections a Debian 12 build
    gives: PIE, stack protector, fortified functions, read-only relocations, immediate binding.
    (Its compiler flags have no control-flow protection yet.)"""
    result = subprocess.run(["hardening-check", "--nocfprotection", program],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    output = result.stdout.decode(errors="replace")
    problems = [line.strip() for line in output.splitlines()
                if re.search(r": no\b", line) and "(ignored)" not in line]
    return problems if problems or result.returncode == 0 else [output]
