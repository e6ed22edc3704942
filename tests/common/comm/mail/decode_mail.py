#!/usr/bin/python3
"""Decodes a message file with Python's email package, independently of the
code under test. Prints one line per field: name, TAB, the value as JSON
(UTF-8, not escaped to ASCII); attachments as name, TAB, JSON file name, TAB,
hexadecimal bytes, then the Content-Type "name" decoded ("typename");
each text part's declared charset ("charset") and the
longest line of the file in bytes without its line end ("longest"). Text is
decoded strictly with the charset the message declares, as a strict reader
would. A header given as an argument after the file is printed decoded on
its own (name "header")."""
import email
import email.header
import email.policy
import io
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
        raw = f.read()
    msg = email.message_from_binary_file(io.BytesIO(raw), policy=email.policy.compat32)
    out("longest", max(len(line.rstrip(b"\r")) for line in raw.split(b"\n")))
    for h in ("From", "To", "Cc", "Bcc", "Subject", "Reply-To", "X-Mailer"):
        if msg[h] is not None:
            out(h.lower(), decoded(msg[h]))
    for part in msg.walk():
        if part.is_multipart():
            continue
        if part.get_filename():
            name = decoded(part.get_filename())
            print("attachment\t" + json.dumps(name, ensure_ascii=False) + "\t" + part.get_payload(decode=True).hex())
            # What a reader that knows only the Content-Type "name" shows.
            if part.get_param("name") is not None:
                out("typename", decoded(part.get_param("name")))
        else:
            charset = part.get_content_charset()
            out("charset", charset)
            out("body", part.get_payload(decode=True).decode(charset or "ascii"))


main()
