#!/usr/bin/python3
"""Decodes a message file with Python's email package, independently of the
code under test. Prints one line per field: name, TAB, the value as JSON
(UTF-8, not escaped to ASCII); attachments as name, TAB, JSON file name, TAB,
hexadecimal bytes. A header given as an argument after the file is printed
decoded on its own (name "header")."""
import email
import email.header
import email.policy
import json
import sys


def out(name, value):
    print(name + "\t" + json.dumps(value, ensure_ascii=False))


def decoded(raw):
    return str(email.header.make_header(email.header.decode_header(raw)))


def main():
    if sys.argv[1] == "--header":
        for raw in sys.argv[2:]:
            out("header", decoded(raw))
        return
    with open(sys.argv[1], "rb") as f:
        msg = email.message_from_binary_file(f, policy=email.policy.compat32)
    for h in ("From", "To", "Cc", "Bcc", "Subject", "Reply-To", "X-Mailer"):
        if msg[h] is not None:
            out(h.lower(), decoded(msg[h]))
    for part in msg.walk():
        if part.is_multipart():
            continue
        if part.get_filename():
            name = decoded(part.get_filename())
            print("attachment\t" + json.dumps(name, ensure_ascii=False) + "\t" + part.get_payload(decode=True).hex())
        else:
            charset = part.get_content_charset() or "ascii"
            if charset.lower() in ("shift_jis", "iso-2022-jp"):
                charset = {"shift_jis": "cp932", "iso-2022-jp": "iso2022_jp_ext"}[charset.lower()]
            out("body", part.get_payload(decode=True).decode(charset))


main()
