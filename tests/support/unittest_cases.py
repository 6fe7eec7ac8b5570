#!/usr/bin/env python3
"""Prints the unittest cases of a Python test file, `Class.test_name` one a line, in the order
the file has them: the test methods of every class the file defines that derives, there or
through classes of the same file, from unittest.TestCase; its test methods include those of its
bases named `module.Class` where module is a file beside it or in tests/support (the window
cases that every system shares). The files are read, not imported, so nothing they need at run
time has to exist yet.

    unittest_cases.py FILE
    unittest_cases.py --check FILE   (imports FILE: every case unittest loads from it is listed)
"""

import ast
import importlib.util
import os
import sys
import unittest

TEST_CASE_BASES = {"unittest.TestCase", "TestCase"}


SEARCH = [os.path.dirname(os.path.abspath(__file__))]


def classes_of(path):
    with open(path, encoding="utf-8") as file:
        tree = ast.parse(file.read(), path)
    return {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}


def module_class(name, beside):
    """The class `module.Class` of a module file beside the test file or in tests/support;
    None where there is no such file or class."""
    module, _, class_name = name.rpartition(".")
    for folder in [beside] + SEARCH:
        path = os.path.join(folder, module.replace(".", os.sep) + ".py")
        if module and os.path.exists(path):
            return classes_of(path).get(class_name)
    return None


def cases(path):
    classes = classes_of(path)
    beside = os.path.dirname(os.path.abspath(path))

    def bases(node):
        return [ast.unparse(base) for base in node.bases]

    def is_test_case(node, seen=()):
        return any(base in TEST_CASE_BASES
                   or (base in classes and base not in seen
                       and is_test_case(classes[base], seen + (node.name,)))
                   for base in bases(node))

    def test_methods(node, seen=()):
        own = [item.name for item in node.body
               if isinstance(item, (ast.FunctionDef, ast.AsyncFunctionDef))
               and item.name.startswith("test")]
        inherited = []
        for base in bases(node):
            found = classes.get(base) if base not in seen else None
            if found is None and "." in base:
                found = module_class(base, beside)
            if found is not None:
                inherited += test_methods(found, seen + (node.name,))
        return own + [name for name in inherited if name not in own]

    return ["%s.%s" % (node.name, method) for node in classes.values() if is_test_case(node)
            for method in test_methods(node)]


def loaded_cases(path):
    """The cases unittest's own loader finds in the file, imported as a module."""
    name = os.path.splitext(os.path.basename(path))[0]
    found = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)

    def flatten(suite):
        for test in suite:
            if isinstance(test, unittest.TestSuite):
                yield from flatten(test)
            else:
                yield test.id().removeprefix(name + ".")

    return list(flatten(unittest.defaultTestLoader.loadTestsFromModule(module)))


def main():
    arguments = sys.argv[1:]
    check = arguments[:1] == ["--check"]
    if check:
        arguments = arguments[1:]
    if len(arguments) != 1:
        sys.exit("usage: unittest_cases.py [--check] FILE")
    path = arguments[0]
    found = cases(path)
    if not found:
        sys.exit("unittest_cases.py: no test cases in " + path)
    if not check:
        print("\n".join(found))
        return
    missed = sorted(set(loaded_cases(path)) - set(found))
    if missed:
        sys.exit("unittest_cases.py: cases that unittest loads from %s but the list misses: %s"
                 % (path, ", ".join(missed)))


if __name__ == "__main__":
    main()
