#!/usr/bin/env python3
"""Generates common/util/text/cp932_tables.cc: the code page 932 tables of the
text kernel (width pairs, Unicode to Shift-JIS, the extension rows
of EUC-JP).

Run once and check the output in; the program never asks the machine's locale
or converters at run time. Needs Python's cp932 codec and the iconv program
(for the EUC-JP extension rows, which Python has no codec for).

    python3 scripts/gen_cp932_tables.py > common/util/text/cp932_tables.cc
"""
import subprocess
import sys
import unicodedata

TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))


def sjis(code):
    return bytes([code >> 8, code & 0xFF]) if code > 0xFF else bytes([code])


def encode(ch):
    """Shift-JIS code of one character, or None."""
    try:
        b = ch.encode("cp932")
    except UnicodeEncodeError:
        return None
    return b[0] if len(b) == 1 else (b[0] << 8) | b[1]


def iconv_each(items, src, dst, skip_unmapped=False):
    """Converts each byte string on its own, in one run of iconv; with
    skip_unmapped, one that has no form comes back empty."""
    r = subprocess.run(["iconv"] + (["-c"] if skip_unmapped else []) + ["-f", src, "-t", dst],
                       input=b"\n".join(items), capture_output=True, check=not skip_unmapped)
    out = r.stdout.split(b"\n")
    assert len(out) == len(items)
    return out


# --- lead bytes -------------------------------------------------------------
def is_lead(b):
    try:
        bytes([b]).decode("cp932")
        return False
    except UnicodeDecodeError:
        return b != 0x80 and b >= 0x80


LEAD = [1 if is_lead(b) else 0 for b in range(256)]
assert [b for b in range(256) if LEAD[b]] == list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))

# --- width pairs ------------------------------------------------------------
# ASCII takes its full-width form; where that form lies only in the IBM rows,
# or where the byte reads as yen and overline in Japanese text (0x5C, 0x7E),
# the JIS X 0208 character that Japanese text uses for it.
ASCII_SPECIAL = {0x20: "\u3000", 0x22: "\u201d", 0x27: "\u2019", 0x5C: "\uffe5", 0x7E: "\uffe3"}
KANA_SPECIAL = {0xDE: "\u309b", 0xDF: "\u309c"}  # the marks as spacing characters


def full_width_of(b):
    if 0x20 <= b <= 0x7E:
        ch = ASCII_SPECIAL.get(b, chr(0xFF01 + b - 0x21) if b != 0x20 else None)
    elif 0xA1 <= b <= 0xDF:
        ch = KANA_SPECIAL.get(b) or unicodedata.normalize("NFKC", bytes([b]).decode("cp932"))
    else:
        return None
    code = encode(ch)
    assert code is not None and code > 0xFF and not (0x8740 <= code <= 0x879C) and code < 0xED00, hex(b)
    return code


WIDE = [full_width_of(b) for b in range(256)]
assert len({w for w in WIDE if w}) == 95 + 63

# Bytes with no full-width character (controls, DEL and the unassigned single
# bytes) widen, for the stored form only, into the empty row 0x85 so that a
# stored text keeps them: two bytes each, narrowed back by the same pairs.
# Control bytes b take 0x85 (0x40 + b); DEL, 0x80, 0xA0 and 0xFD-0xFF follow
# from 0x85 0x60.
SPARE_BYTES = [b for b in range(1, 256) if WIDE[b] is None and not LEAD[b]]
assert len(SPARE_BYTES) == 37
SPARE = {b: 0x8540 + b if b < 0x20 else 0x8560 + SPARE_BYTES.index(b) - 31 for b in SPARE_BYTES}
for code in SPARE.values():
    try:
        sjis(code).decode("cp932")
        raise AssertionError("spare cell is assigned: %x" % code)
    except UnicodeDecodeError:
        pass

NARROW = {}
for b in range(256):
    if WIDE[b]:
        NARROW[WIDE[b]] = b
for b, code in SPARE.items():
    NARROW[code] = b
# Hiragana narrow to the half-width katakana of the same sound.
for u in range(0x3041, 0x3097):
    kata = chr(u + 0x60)
    h = encode(chr(u))
    k = encode(kata)
    if h is not None and k in NARROW:
        NARROW[h] = NARROW[k]
NARROW_LEADS = sorted({c >> 8 for c in NARROW})
assert NARROW_LEADS == [0x81, 0x82, 0x83, 0x85], NARROW_LEADS
for b in range(256):
    if WIDE[b]:
        assert NARROW[WIDE[b]] == b

# --- Unicode to Shift-JIS -----------------------------------------------------
decoded = {}
for b in range(0x01, 0x80):
    decoded[b] = chr(b)
for b in range(0xA1, 0xE0):
    decoded[b] = bytes([b]).decode("cp932")
for lead in range(256):
    if not LEAD[lead]:
        continue
    for t in TRAILS:
        try:
            decoded[(lead << 8) | t] = sjis((lead << 8) | t).decode("cp932")
        except UnicodeDecodeError:
            pass

from_unicode = {}
for code in sorted(decoded):
    u = ord(decoded[code])
    prev = from_unicode.get(u)
    # The platform prefers the lowest code, except that the NEC-selected copy
    # of the IBM rows (0xED, 0xEE) gives way to the IBM rows (0xFA-0xFC).
    if prev is None or ((prev >> 8) in (0xED, 0xEE) and (code >> 8) >= 0xFA):
        from_unicode[u] = code
# Characters that reach us in their JIS spelling from other systems: one way.
ONE_WAY = {0x00A5: 0x5C, 0x203E: 0x7E, 0x301C: 0x8160, 0x2016: 0x8161, 0x2212: 0x817C,
           0x00A2: 0x8191, 0x00A3: 0x8192, 0x00AC: 0x81CA, 0x2014: 0x815C}
for u, code in ONE_WAY.items():
    assert u not in from_unicode
    from_unicode[u] = code

# Cross-check with the machine's converter while we are here.
checked = [u for u in sorted(from_unicode) if u != 0x0A]
for u, got in zip(checked, iconv_each([chr(u).encode("utf-8") for u in checked], "UTF-8", "CP932")):
    assert got == sjis(from_unicode[u]), (hex(u), got)

# --- EUC-JP extension rows (Microsoft's EUC-JP, as PostgreSQL's EUC_JP stores) -
# The IBM rows and their NEC-selected copy: most lie in JIS X 0212 (three
# bytes behind 0x8F), a few map onto JIS X 0208 or the NEC row.
ibm = [c for c in sorted(decoded) if c >> 8 in (0xED, 0xEE, 0xFA, 0xFB, 0xFC)]
ibm_to_euc = {}
for code, e in zip(ibm, iconv_each([sjis(c) for c in ibm], "CP932", "EUC-JP-MS")):
    assert len(e) in (2, 3), hex(code)
    ibm_to_euc[code] = int.from_bytes(e, "big")
# Back: every three-byte code (below the user area) that has a Shift-JIS
# form: the IBM rows, and JIS X 0212 spellings of a few JIS X 0208 signs.
euc3 = [0x8F0000 | a << 8 | b for a in range(0xA1, 0xF5) for b in range(0xA1, 0xFF)]
euc3_to_sjis = {}
for e, back in zip(euc3, iconv_each([e.to_bytes(3, "big") for e in euc3], "EUC-JP-MS", "CP932", True)):
    if back:
        assert len(back) == 2, hex(e)
        euc3_to_sjis[e & 0xFFFF] = int.from_bytes(back, "big")
for code, e in ibm_to_euc.items():
    if e > 0xFFFF:
        assert euc3_to_sjis[e & 0xFFFF] >> 8 >= 0xFA, hex(e)


# --- output -----------------------------------------------------------------
def rows(values, fmt, per_line):
    out = []
    for i in range(0, len(values), per_line):
        out.append("    " + ", ".join(fmt % v for v in values[i:i + per_line]) + ",")
    return "\n".join(out)


w = sys.stdout.write
w("// Generated by scripts/gen_cp932_tables.py from the code page 932 mapping; do\n")
w("// not edit. The text kernel's tables: nothing here depends on the locale.\n")
w('#include "common/util/text/cp932_tables.h"\n\nnamespace yorb::text::cp932 {\n\n')
w("const uint16_t kWide[256] = {\n%s\n};\n\n" % rows([WIDE[b] or b for b in range(256)], "0x%04X", 12))
w("const uint16_t kWideStored[256] = {\n%s\n};\n\n" % rows(
    [WIDE[b] or SPARE.get(b, 0) for b in range(256)], "0x%04X", 12))
w("const uint8_t kNarrow[kNarrowRows][256] = {\n")
for lead in range(0x81, 0x81 + 5):
    w("  {  // 0x%02X\n%s\n  },\n" % (lead, rows([NARROW.get((lead << 8) | t, 0) for t in range(256)], "0x%02X", 16)))
w("};\n\n")
pairs = sorted(from_unicode.items())
w("const CodePair kFromUnicode[] = {\n%s\n};\n" % rows(
    ["{0x%04X, 0x%04X}" % p for p in pairs], "%s", 6))
w("const size_t kFromUnicodeCount = %d;\n\n" % len(pairs))
w("const CodePair32 kIbmToEuc[] = {\n%s\n};\n" % rows(
    ["{0x%04X, 0x%06X}" % p for p in sorted(ibm_to_euc.items())], "%s", 5))
w("const size_t kIbmToEucCount = %d;\n\n" % len(ibm_to_euc))
w("const CodePair kEuc3ToSjis[] = {\n%s\n};\n" % rows(
    ["{0x%04X, 0x%04X}" % p for p in sorted(euc3_to_sjis.items())], "%s", 6))
w("const size_t kEuc3ToSjisCount = %d;\n\n" % len(euc3_to_sjis))
w("}  // namespace yorb::text::cp932\n")
