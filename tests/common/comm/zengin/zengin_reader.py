#!/usr/bin/env python3
"""Reads a bank-transfer file of 120-byte records on its own, by the field
positions of the record layouts, and prints one line per record:
the record type, then name=value pairs (numbers as decimals, texts as the
hex of their bytes without trailing blanks). Exits 1 on a file that is not
a whole run of header, data, trailer and end records."""
import sys

RECORD = 120

LAYOUT = {
    "1": [("kind", 2, 2, "n"), ("class", 4, 1, "n"), ("code", 5, 10, "n"), ("name", 15, 40, "t"),
          ("mmdd", 55, 4, "n"), ("bank", 59, 4, "n"), ("bankname", 63, 15, "t"), ("branch", 78, 3, "n"),
          ("branchname", 81, 15, "t"), ("deposit", 96, 1, "n"), ("account", 97, 7, "n"), ("rest", 104, 17, "b")],
    "2": [("bank", 2, 4, "n"), ("bankname", 6, 15, "t"), ("branch", 21, 3, "n"), ("branchname", 24, 15, "t"),
          ("gap", 39, 4, "b"), ("deposit", 43, 1, "n"), ("account", 44, 7, "n"), ("name", 51, 30, "t"),
          ("amount", 81, 10, "n"), ("new", 91, 1, "n"), ("customer", 92, 6, "n"), ("pad", 98, 14, "b"),
          ("result", 112, 1, "t"), ("rest", 113, 8, "b")],
    "8": [("count", 2, 6, "n"), ("sum", 8, 12, "n"), ("z1", 20, 6, "n"), ("z2", 26, 12, "n"), ("z3", 38, 6, "n"),
          ("z4", 44, 12, "n"), ("rest", 56, 65, "b")],
    "9": [("rest", 2, 119, "b")],
}


def fail(why):
    print(why, file=sys.stderr)
    sys.exit(1)


def records(data):
    at = 0
    while at < len(data):
        rec = data[at:at + RECORD]
        if len(rec) != RECORD:
            fail("short record at byte %d" % at)
        yield rec
        at += RECORD
        if data[at:at + 2] == b"\r\n":
            at += 2


def field(rec, name, first, width, kind):
    raw = rec[first - 1:first - 1 + width]
    if kind == "n":
        if not raw.isdigit():
            fail("field %s is not digits: %r" % (name, raw))
        return str(int(raw))
    if kind == "b":
        if raw.strip(b" "):
            fail("field %s is not blank: %r" % (name, raw))
        return None
    return raw.rstrip(b" ").hex()


def main():
    data = open(sys.argv[1], "rb").read()
    order = ""
    for rec in records(data):
        kind = chr(rec[0])
        if kind not in LAYOUT:
            fail("unknown record type %r" % kind)
        order += kind
        parts = [kind]
        for name, first, width, t in LAYOUT[kind]:
            value = field(rec, name, first, width, t)
            if value is not None:
                parts.append("%s=%s" % (name, value))
        print(" ".join(parts))
    if order and not (order[0] == "1" and order[-2:] == "89" and set(order[1:-2]) <= {"2"}):
        fail("records out of order: %s" % order)


main()
