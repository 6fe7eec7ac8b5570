#!/usr/bin/env python3
"""Counts the X round trips in an xtrace log (xtrace -n -o LOG program): the replies the client
waited for, i.e. those it sent nothing after until they came (request N+1 seen after reply N),
up to the window's first Expose (the first frame) and in the whole log, with the names of the
requests waited for.

    bench/round_trips.py LOG
"""
import collections
import re
import sys

REQUEST = re.compile(r"^\d+:<:([0-9a-f]{4}):\s*\d+: (?:[A-Za-z0-9-]+-)?Request\(\d+(?:,\d+)?\): (\w+)")
REPLY = re.compile(r"^\d+:>:([0-9a-f]{4}):\d+: Reply to (\w+)")
EXPOSE = re.compile(r"^\d+:>:[0-9a-f]{4}: Event Expose")


def count(lines):
    requests = {}  # sequence -> line number
    replies = []  # (line number, sequence, name)
    expose = None
    for number, line in enumerate(lines):
        if m := REQUEST.match(line):
            requests.setdefault(int(m.group(1), 16), number)
        elif m := REPLY.match(line):
            replies.append((number, int(m.group(1), 16), m.group(2)))
        elif expose is None and EXPOSE.match(line):
            expose = number
    waited = [(n, name) for n, seq, name in replies
              if requests.get((seq + 1) & 0xFFFF, len(lines)) > n]
    before = [name for n, name in waited if expose is None or n < expose]
    return {
        "replies before the first frame": sum(1 for n, _, _ in replies if expose is None or n < expose),
        "round trips before the first frame": len(before),
        "replies in all": len(replies),
        "round trips in all": len(waited),
        "waited for before the first frame": dict(collections.Counter(before).most_common()),
    }


def main():
    with open(sys.argv[1], errors="replace") as log:
        for key, value in count(log.read().splitlines()).items():
            print(f"{key}: {value}")


if __name__ == "__main__":
    main()
