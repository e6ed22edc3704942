#!/usr/bin/env python3
"""Test helper for the spreadsheet export: makes layout workbooks with
openpyxl, encrypts them (ECMA-376 agile) and checks them with
msoffcrypto-tool, dumps results as plain lines, and times openpyxl writing
a large sheet for the benchmark.

  sheet_tool.py layout OUT PAGE_ROWS COLUMNS [palette] [refs] [prefixed|dtd|claim4g|badtype] [second] [noformula] [anchored] [edgemerge] [array] [x14] [sparkline] [namedfn] [rule=RANGE]
  sheet_tool.py encrypt IN OUT PASSWORD
  sheet_tool.py invoice OUT [SCALE]
  sheet_tool.py dump FILE
  sheet_tool.py strict FILE
  sheet_tool.py anchored FILE
  sheet_tool.py twins FILE
  sheet_tool.py office FILE OUTDIR
  sheet_tool.py office_texts FILE OUTDIR
  sheet_tool.py looks FILE
  sheet_tool.py values FILE
  sheet_tool.py stale FILE
  sheet_tool.py shrink OUT
  sheet_tool.py bench OUT ROWS COLUMNS
"""
import base64
import hashlib
import hmac
import io
import os
import struct
import subprocess
import sys
import time
import warnings
import zipfile

import openpyxl
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

# openpyxl leaves the extension list out and says so; the tool reads it itself.
warnings.filterwarnings("ignore", message=".*extension is not supported.*")


def make_layout(out, page_rows, columns, palette=False, refs=False, prefixed=False, dtd=False, claim4g=False,
                second=False, noformula=False, badtype=False, anchored=False, edgemerge=False,
                array=False, x14=False, sparkline=False, namedfn=False, rule=None):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "明細"
    ws.column_dimensions["A"].width = 20
    ws["A1"] = "見出し"
    ws["A1"].font = Font(bold=True, size=14)
    ws.merge_cells("A1:B1")
    ws["B2"].border = Border(bottom=Side(style="thin"))
    ws["C2"].number_format = "@"
    if page_rows >= 3:
        ws["B3"].fill = PatternFill("solid", fgColor="FFFFFF00")
        ws["C3"] = "blk"
    for r in range(1, page_rows + 1):
        ws.row_dimensions[r].height = 12 + r
    if not noformula:
        ws.cell(row=page_rows, column=1, value="=SUM(B2:B%d)" % (page_rows - 1))
    ws.page_setup.orientation = "landscape"
    other = wb.create_sheet("Other")
    other["A1"] = "keep"
    if palette:
        from openpyxl.styles.colors import COLOR_INDEX
        own = list(COLOR_INDEX[:64])
        own[10] = "00123456"  # colour index 3
        wb._colors = own
    if second:
        # The template is the second sheet and the one that is active.
        front = wb.create_sheet("Front", 0)
        front["A1"] = "front"
    if refs:
        # References the page copies must keep right: to another sheet
        # (Japanese name with a blank), an array formula and, patched in
        # below, a shared formula.
        setting = wb.create_sheet("設定 表")
        setting["B1"] = 1.5
        ws["D3"] = "='設定 表'!$B$1*C3"
        ws["E3"] = "=SUM(B2:B3*2)"
        ws.formula_attributes["E3"] = {"t": "array", "ref": "E3"}
    if anchored:
        # A colouring rule, an input check and a link on the template's
        # rows 2 to PAGE_ROWS - 1 (the link on row 2 only).
        from openpyxl.formatting.rule import FormulaRule
        from openpyxl.worksheet.datavalidation import DataValidation
        last = page_rows - 1
        ws.conditional_formatting.add("B2:B%d" % last,
                                      FormulaRule(formula=["B2>100"], fill=PatternFill("solid", fgColor="FFFFC7CE")))
        dv = DataValidation(type="list", formula1='"A,B"')
        dv.add("C2:C%d" % last)
        ws.add_data_validation(dv)
        ws["D2"].hyperlink = "https://example.com/parts"
    if array:
        # An array formula over two cells, E3:E4.
        ws["E3"] = "=B3:B4*2"
        ws.formula_attributes["E3"] = {"t": "array", "ref": "E3:E4"}
    if rule:
        # One colouring rule on RANGE, seen from its first cell.
        from openpyxl.formatting.rule import FormulaRule
        first = rule.split(":")[0]
        ws.conditional_formatting.add(rule, FormulaRule(formula=[first + ">100"],
                                                        fill=PatternFill("solid", fgColor="FFFFC7CE")))
    if namedfn:
        # Names whose definitions call a function LibreOffice cannot
        # calculate, directly and through another name.
        from openpyxl.workbook.defined_name import DefinedName
        wb.defined_names.append(DefinedName("金額文字", attr_text="NUMBERSTRING(123,1)"))
        wb.defined_names.append(DefinedName("金額円", attr_text="金額文字&\"円\""))
        wb.defined_names.append(DefinedName("倍率", attr_text="2"))
    if edgemerge:
        # A merged area across the template's bottom edge, in its columns.
        ws.merge_cells("B%d:C%d" % (page_rows - 1, page_rows + 1))
    wb.active = 1 if second else 0
    wb.save(out)
    if refs:
        _share_formula(out, "F3:F5", "B3+1")
    if prefixed:
        _rewrite_sheet(out, _prefixed)
    if dtd:
        doctype = '<!DOCTYPE worksheet [<!ENTITY e "entity">]>'
        _rewrite_sheet(out, lambda x: x.replace("?>", "?>" + doctype, 1) if "?>" in x else doctype + x)
    if claim4g:
        _claim_size(out, "xl/worksheets/sheet1.xml", 0xFFFFFFF0)
    if x14 or sparkline:
        _rewrite_sheet(out, lambda x: _with_extensions(x, page_rows, x14, sparkline))
    if badtype:
        # A cell type the format does not have, with a quote in it.
        _rewrite_sheet(out, lambda x: x.replace(' t="inlineStr"', ' t="x&quot;y"', 1))


X14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"
XM = "http://schemas.microsoft.com/office/excel/2006/main"
BAR_ID = "{11111111-2222-4333-8444-555555555555}"


def _with_extensions(xml, page_rows, x14, sparkline):
    """The sheet with rules and lists in the application's extension form,
    as it writes a rule or a list referring to another sheet and the second
    half of a data bar: a rule on C3:C4 and a list on B3:B4, a data bar on
    D3:D4 (main rule and twin), and a footer pair (rule and list) on
    E<PAGE_ROWS>. With `sparkline`, a part this system does not carry."""
    import re
    f = page_rows
    exts = ""
    if x14:
        bar = ('<conditionalFormatting sqref="D3:D4"><cfRule type="dataBar" priority="1"><dataBar>'
               '<cfvo type="min"/><cfvo type="max"/><color rgb="FF638EC6"/></dataBar><extLst>'
               '<ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}" xmlns:x14="%s"><x14:id>%s</x14:id></ext>'
               '</extLst></cfRule></conditionalFormatting>') % (X14, BAR_ID)
        m = re.search(r"<(dataValidations|hyperlinks|printOptions|pageMargins)[ >/]", xml)
        xml = xml[:m.start()] + bar + xml[m.start():]
        dxf = '<x14:dxf><fill><patternFill><bgColor rgb="FFFFC7CE"/></patternFill></fill></x14:dxf>'
        rule = ('<x14:conditionalFormatting xmlns:xm="%s"><x14:cfRule type="expression" priority="%d" id="%s">'
                '<xm:f>%s</xm:f>' + dxf + '</x14:cfRule><xm:sqref>%s</xm:sqref></x14:conditionalFormatting>')
        lst = ('<x14:dataValidation type="list" allowBlank="1" showInputMessage="1" showErrorMessage="1">'
               '<x14:formula1><xm:f>%s</xm:f></x14:formula1><xm:sqref>%s</xm:sqref></x14:dataValidation>')
        exts += ('<ext uri="{78C0D931-6437-407d-A8EE-F0AAD7539E65}" xmlns:x14="%s"><x14:conditionalFormattings>'
                 '<x14:conditionalFormatting xmlns:xm="%s"><x14:cfRule type="dataBar" id="%s">'
                 '<x14:dataBar minLength="0" maxLength="100" gradient="0"><x14:cfvo type="autoMin"/>'
                 '<x14:cfvo type="autoMax"/><x14:negativeFillColor rgb="FFFF0000"/><x14:axisColor rgb="FF000000"/>'
                 '</x14:dataBar></x14:cfRule><xm:sqref>D3:D4</xm:sqref></x14:conditionalFormatting>' % (X14, XM, BAR_ID)
                 + rule % (XM, 2, "{AAAAAAAA-0000-4000-8000-000000000001}", "C3&gt;Other!$A$1", "C3:C4")
                 + rule % (XM, 3, "{AAAAAAAA-0000-4000-8000-000000000002}", "E%d&gt;Other!$A$2" % f, "E%d" % f)
                 + '</x14:conditionalFormattings></ext>')
        exts += ('<ext uri="{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}" xmlns:x14="%s">'
                 '<x14:dataValidations count="2" xmlns:xm="%s">' % (X14, XM)
                 + lst % ("Other!$A$1:$A$3", "B3:B4") + lst % ("Other!$B$1:$B$2", "E%d" % f)
                 + '</x14:dataValidations></ext>')
    if sparkline:
        exts += ('<ext uri="{05C60535-1F16-4fd2-B633-F4F36F0B64E0}" xmlns:x14="%s"><x14:sparklineGroups '
                 'xmlns:xm="%s"><x14:sparklineGroup><x14:colorSeries rgb="FF376092"/><x14:sparklines>'
                 '<x14:sparkline><xm:f>Other!A1:D1</xm:f><xm:sqref>E3</xm:sqref></x14:sparkline>'
                 '</x14:sparklines></x14:sparklineGroup></x14:sparklineGroups></ext>') % (X14, XM)
    return xml.replace("</worksheet>", "<extLst>" + exts + "</extLst></worksheet>")


def _rewrite_sheet(path, change):
    z = zipfile.ZipFile(path)
    parts = {n: z.read(n) for n in z.namelist()}
    z.close()
    parts["xl/worksheets/sheet1.xml"] = change(parts["xl/worksheets/sheet1.xml"].decode()).encode()
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        for n, data in parts.items():
            out.writestr(n, data)


def _prefixed(xml):
    """The same sheet with the main namespace bound to the prefix x:."""
    import re
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    xml = xml.replace('xmlns="%s"' % main, 'xmlns:x="%s"' % main)
    return re.sub(r"<(/?)([A-Za-z]+)([ />])", r"<\1x:\2\3", xml)


def _claim_size(path, name, size):
    """Makes the zip's headers claim `size` bytes for the entry `name`."""
    data = bytearray(open(path, "rb").read())
    raw = name.encode()
    for sig, size_at, name_len_at, name_at in ((b"PK\x03\x04", 22, 26, 30), (b"PK\x01\x02", 24, 28, 46)):
        at = 0
        while True:
            at = data.find(sig, at)
            if at < 0:
                break
            n = struct.unpack_from("<H", data, at + name_len_at)[0]
            if bytes(data[at + name_at:at + name_at + n]) == raw:
                struct.pack_into("<I", data, at + size_at, size)
            at += 4
    open(path, "wb").write(bytes(data))


def _share_formula(path, area, formula):
    """Rewrites the first sheet so that the cells of `area` (one column)
    hold one shared formula, as office programs write filled-down cells."""
    import re
    z = zipfile.ZipFile(path)
    parts = {n: z.read(n) for n in z.namelist()}
    z.close()
    name = "xl/worksheets/sheet1.xml"
    xml = parts[name].decode()
    first, last = area.split(":")
    col = re.match(r"[A-Z]+", first).group(0)
    r0, r1 = int(first[len(col):]), int(last[len(col):])
    for r in range(r0, r1 + 1):
        f = ('<f t="shared" ref="%s" si="0">%s</f>' % (area, formula)) if r == r0 else '<f t="shared" si="0"/>'
        cell = '<c r="%s%d">%s</c>' % (col, r, f)
        m = re.search(r'<row r="%d"[^>]*?(/>|>)' % r, xml)
        if m.group(1) == "/>":
            xml = xml[:m.start()] + m.group(0)[:-2] + ">" + cell + "</row>" + xml[m.end():]
        else:
            close = xml.index("</row>", m.end())
            xml = xml[:close] + cell + xml[close:]
    parts[name] = xml.encode()
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        for n, data in parts.items():
            out.writestr(n, data)


def make_invoice(out, scale=None):
    """An invoice template of 12 rows: amounts, total, tax from another
    sheet and the sum, as formulas; amounts formatted #,##0."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "請求書"
    ws["A1"] = "請求書"
    for col, head in zip("ABCD", ("品名", "数量", "単価", "金額")):
        ws[col + "3"] = head
    for r in range(4, 9):
        ws["D%d" % r] = '=IF(B%d="","",B%d*C%d)' % (r, r, r)
        for col in "BCD":
            ws["%s%d" % (col, r)].number_format = "#,##0"
    ws["C9"], ws["D9"] = "小計", "=SUM(D4:D8)"
    ws["C10"], ws["D10"] = "消費税", "=ROUND(D9*設定!$B$1,0)"
    ws["C11"], ws["D11"] = "合計", "=D9+D10"
    for r in (9, 10, 11):
        ws["D%d" % r].number_format = "#,##0"
    for col in "ABCD":
        ws.column_dimensions[col].width = 14
    if scale:
        ws.page_setup.scale = scale
    setting = wb.create_sheet("設定")
    setting["A1"], setting["B1"] = "税率", 0.1
    setting["B2"] = "=SUM(請求書!C:C)"
    wb.active = 0
    wb.save(out)


def stale(path):
    """Gives every formula of every worksheet the saved result 999, as an
    office program leaves the results it computed from its author's cells."""
    import re
    z = zipfile.ZipFile(path)
    parts = {n: z.read(n) for n in z.namelist()}
    z.close()
    for n in parts:
        if n.startswith("xl/worksheets/sheet") and n.endswith(".xml"):
            xml = re.sub(r"(<f>[^<]*</f>)(<v>[^<]*</v>|<v/>)?", r"\1<v>999</v>", parts[n].decode())
            parts[n] = xml.encode()
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        for n, data in parts.items():
            out.writestr(n, data)


def make_shrink(out):
    """A template of 5 rows on 明細 and, on 集計, references to its rows as
    the pages will stand before the template is removed (template rows 1 to
    5, pages from row 6): ranges that start, end or lie inside the template
    rows, and one that reaches past the printed columns."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "明細"
    ws["A1"] = "明細書"
    total = wb.create_sheet("集計")
    for r, f in enumerate(("=SUM(明細!C1:C100)", "=SUM(明細!C3:C12)", "=SUM(明細!C2:C4)", "=SUM(明細!C8:C10)",
                           "=明細!C7", "=明細!C4", "=SUM(明細!A3:K12)", "=SUM(明細!C:C)", "=SUM(明細!C12:C3)",
                           "=SUM(明細!C1:明細!C100)", "=SUM('明細'!C3:'明細'!C12)"), 1):
        total["A%d" % r] = f
    wb.active = 0
    wb.save(out)


def values(path):
    """The cells' values as a reader that does not calculate sees them."""
    wb = openpyxl.load_workbook(path, data_only=True)
    out = []
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            for c in row:
                if c.value is not None:
                    out.append("%s!%s %s %s" % (ws.title, c.coordinate, c.data_type, c.value))
    sys.stdout.write("\n".join(out) + "\n")


# --- agile encryption in a compound file -------------------------------

def _aes(key, iv, data, encrypt):
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
    c = Cipher(algorithms.AES(key), modes.CBC(iv))
    op = c.encryptor() if encrypt else c.decryptor()
    return op.update(data) + op.finalize()


def _pad(b, n=16):
    return b + b"\0" * (-len(b) % n)


def _compound_file(streams):
    """A version 3 compound file holding the named streams at its root.
    Every stream is at least 4096 bytes long, so no mini stream is needed."""
    sec = 512
    data = {}
    order = []
    for name, payload in streams:
        assert len(payload) >= 4096
        order.append(name)
        data[name] = payload
    stream_sectors = {n: (len(data[n]) + sec - 1) // sec for n in order}
    dir_sectors = 1
    nfat = 1
    while True:
        total = nfat + dir_sectors + sum(stream_sectors.values())
        if (total + 127) // 128 <= nfat:
            break
        nfat += 1
    fat = []
    fat += [0xFFFFFFFD] * nfat
    dir_start = len(fat)
    fat += [0xFFFFFFFE]
    starts = {}
    for n in order:
        starts[n] = len(fat)
        k = stream_sectors[n]
        fat += [len(fat) + i + 1 for i in range(k - 1)] + [0xFFFFFFFE]
    fat += [0xFFFFFFFF] * (nfat * 128 - len(fat))

    def entry(name, typ, left, right, child, start, size):
        raw = name.encode("utf-16-le") + b"\0\0" if name else b""
        return (raw.ljust(64, b"\0") + struct.pack("<HBB", len(raw), typ, 1) +
                struct.pack("<III", left, right, child) + b"\0" * 16 + b"\0" * 4 + b"\0" * 16 +
                struct.pack("<IQ", start, size))

    nos = 0xFFFFFFFF
    # Names compare by length, then by upper case: EncryptionInfo < EncryptedPackage.
    names = sorted(order, key=lambda n: (len(n), n.upper()))
    ids = {n: i + 1 for i, n in enumerate(order)}
    root_child = ids[names[-1]]
    entries = [entry("Root Entry", 5, nos, nos, root_child, 0xFFFFFFFE, 0)]
    for n in order:
        left = ids[names[0]] if n == names[-1] and len(names) > 1 else nos
        entries.append(entry(n, 2, left, nos, nos, starts[n], len(data[n])))
    while len(entries) < 4:
        entries.append(entry("", 0, nos, nos, nos, 0, 0))
    directory = b"".join(entries)

    header = bytearray(512)
    header[0:8] = bytes.fromhex("D0CF11E0A1B11AE1")
    struct.pack_into("<HHHHH", header, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<I", header, 44, nfat)
    struct.pack_into("<I", header, 48, dir_start)
    struct.pack_into("<I", header, 56, 4096)
    struct.pack_into("<II", header, 60, 0xFFFFFFFE, 0)
    struct.pack_into("<II", header, 68, 0xFFFFFFFE, 0)
    for i in range(109):
        struct.pack_into("<I", header, 76 + 4 * i, i if i < nfat else 0xFFFFFFFF)
    body = b"".join(struct.pack("<I", v) for v in fat) + directory
    for n in order:
        body += data[n].ljust(stream_sectors[n] * sec, b"\0")
    return bytes(header) + body


def encrypt(src, dst, password):
    plain = open(src, "rb").read()
    H = hashlib.sha512
    key_salt, pw_salt = os.urandom(16), os.urandom(16)
    secret = os.urandom(32)
    spin = 100000

    def block_key(h, blk):
        return H(h + blk).digest()[:32]

    h = H(pw_salt + password.encode("utf-16-le")).digest()
    for i in range(spin):
        h = H(struct.pack("<I", i) + h).digest()
    verifier = os.urandom(16)
    enc_vin = _aes(block_key(h, bytes.fromhex("fea7d2763b4b9e79")), pw_salt, verifier, True)
    enc_vhash = _aes(block_key(h, bytes.fromhex("d7aa0f6d3061344e")), pw_salt, H(verifier).digest(), True)
    enc_key = _aes(block_key(h, bytes.fromhex("146e0be7abacd0d6")), pw_salt, secret, True)

    package = struct.pack("<Q", len(plain))
    for i in range(0, len(plain), 4096):
        iv = H(key_salt + struct.pack("<I", i // 4096)).digest()[:16]
        package += _aes(secret, iv, _pad(plain[i:i + 4096]), True)
    hmac_key = os.urandom(64)
    mac = hmac.new(hmac_key, package, H).digest()
    iv1 = H(key_salt + bytes.fromhex("5fb2ad010cb9e1f6")).digest()[:16]
    iv2 = H(key_salt + bytes.fromhex("a0677f02b22c8433")).digest()[:16]
    enc_hkey = _aes(secret, iv1, hmac_key, True)
    enc_hval = _aes(secret, iv2, mac, True)
    b64 = lambda b: base64.b64encode(b).decode()
    xml = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
           '<encryption xmlns="http://schemas.microsoft.com/office/2006/encryption" '
           'xmlns:p="http://schemas.microsoft.com/office/2006/keyEncryptor/password">'
           '<keyData saltSize="16" blockSize="16" keyBits="256" hashSize="64" cipherAlgorithm="AES" '
           'cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512" saltValue="%s"/>'
           '<dataIntegrity encryptedHmacKey="%s" encryptedHmacValue="%s"/>'
           '<keyEncryptors><keyEncryptor uri="http://schemas.microsoft.com/office/2006/keyEncryptor/password">'
           '<p:encryptedKey spinCount="%d" saltSize="16" blockSize="16" keyBits="256" hashSize="64" '
           'cipherAlgorithm="AES" cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512" saltValue="%s" '
           'encryptedVerifierHashInput="%s" encryptedVerifierHashValue="%s" encryptedKeyValue="%s"/>'
           '</keyEncryptor></keyEncryptors></encryption>') % (
        b64(key_salt), b64(enc_hkey), b64(enc_hval), spin, b64(pw_salt), b64(enc_vin), b64(enc_vhash),
        b64(enc_key))
    info = struct.pack("<HHI", 4, 4, 0x40) + xml.encode()
    info = info.ljust(4096, b" ")  # trailing blanks after the root: still the same XML
    package = package.ljust(4096, b"\0")
    open(dst, "wb").write(_compound_file([("EncryptionInfo", info), ("EncryptedPackage", package)]))
    # The independent tool must open it with the password and refuse another.
    # It runs on this Python as it was started (Debian's, no user packages).
    tool = [sys.executable, "-E", "-s", "-m", "msoffcrypto"]
    ok = subprocess.run(tool + ["-p", password, dst, dst + ".check"], capture_output=True)
    bad = subprocess.run(tool + ["-p", password + "x", dst, dst + ".bad"], capture_output=True)
    same = ok.returncode == 0 and open(dst + ".check", "rb").read() == plain
    for f in (dst + ".check", dst + ".bad"):
        if os.path.exists(f):
            os.remove(f)
    if not same or bad.returncode == 0:
        sys.exit("msoffcrypto-tool does not accept the encrypted layout")


# --- reading results back ----------------------------------------------

def dump(path):
    wb = openpyxl.load_workbook(path)
    out = []
    out.append("sheets " + ",".join(wb.sheetnames))
    out.append("active " + wb.active.title)
    for ws in wb.worksheets:
        p = ws.title
        for row in ws.iter_rows():
            for c in row:
                if c.value is None and not c.has_style:
                    continue
                ref = c.coordinate
                array = ws.formula_attributes.get(ref, {})
                if array.get("t") == "array":
                    out.append("%s!%s array %s %s" % (p, ref, array.get("ref"), c.value))
                elif c.value is not None:
                    kind = {"n": "n", "s": "s", "f": "f", "b": "b", "e": "e"}.get(c.data_type, c.data_type)
                    out.append("%s!%s %s %s" % (p, ref, kind, c.value))
                b = c.border
                for side in ("left", "right", "top", "bottom"):
                    s = getattr(b, side)
                    if s is not None and s.style:
                        out.append("%s!%s border %s %s" % (p, ref, side, s.style))
                if b.diagonal is not None and b.diagonal.style:
                    out.append("%s!%s border diagonal%s%s %s" % (p, ref, "Down" if b.diagonalDown else "",
                                                               "Up" if b.diagonalUp else "", b.diagonal.style))
                if c.fill is not None and c.fill.fill_type == "solid":
                    out.append("%s!%s fill %s" % (p, ref, c.fill.fgColor.rgb))
                if c.font is not None and c.font.color is not None and c.font.color.type == "rgb":
                    out.append("%s!%s font %s" % (p, ref, c.font.color.rgb))
                if c.font is not None and c.font.b:
                    out.append("%s!%s bold" % (p, ref))
                if c.number_format != "General":
                    out.append("%s!%s numfmt %s" % (p, ref, c.number_format))
                if c.alignment is not None and c.alignment.horizontal:
                    out.append("%s!%s align %s" % (p, ref, c.alignment.horizontal))
        for m in ws.merged_cells.ranges:
            out.append("%s merge %s" % (p, m.coord))
        for r, d in sorted(ws.row_dimensions.items()):
            if d.height is not None:
                out.append("%s height %d %g" % (p, r, d.height))
        for k, d in sorted(ws.column_dimensions.items()):
            if d.width and d.customWidth:
                out.append("%s width %s %g" % (p, k, d.width))
        area = ws.print_area
        if area:
            out.append("%s printarea %s" % (p, ",".join(area) if isinstance(area, (list, tuple)) else area))
        out.append("%s orientation %s" % (p, ws.page_setup.orientation))
    for name in wb.defined_names.definedName:
        out.append("name %s %s" % (name.name, name.attr_text))
    # Pictures, read from the drawing parts (openpyxl drops them without Pillow).
    from openpyxl.drawing.spreadsheet_drawing import SpreadsheetDrawing
    from openpyxl.xml.functions import fromstring
    z = zipfile.ZipFile(path)
    for name in sorted(z.namelist()):
        if name.startswith("xl/drawings/drawing") and name.endswith(".xml"):
            d = SpreadsheetDrawing.from_tree(fromstring(z.read(name)))
            for a in d.oneCellAnchor + d.twoCellAnchor:
                f = a._from
                ext = a.ext if hasattr(a, "ext") and a.ext is not None else None
                out.append("picture col=%d row=%d colOff=%d rowOff=%d cx=%d cy=%d" % (
                    f.col, f.row, f.colOff, f.rowOff, ext.width if ext else -1, ext.height if ext else -1))
        if name.startswith("xl/media/"):
            out.append("media %s %d" % (name, len(z.read(name))))
    sys.stdout.write("\n".join(out) + "\n")


def strict(path):
    """Every XML part parsed by a strict parser (expat, no recovery), then
    the workbook opened by openpyxl; the faults, one a line."""
    import xml.etree.ElementTree as ET
    faults = []
    with zipfile.ZipFile(path) as z:
        for name in z.namelist():
            if name.endswith(".xml") or name.endswith(".rels"):
                try:
                    ET.fromstring(z.read(name))
                except ET.ParseError as e:
                    faults.append("%s: %s" % (name, e))
    try:
        openpyxl.load_workbook(path)
    except Exception as e:  # noqa: BLE001 - any refusal is the fault
        faults.append("openpyxl: %s: %s" % (type(e).__name__, e))
    sys.stdout.write("".join(f + "\n" for f in faults))
    sys.exit(1 if faults else 0)


def anchored(path):
    """Conditional formats, data validations and hyperlinks, one line a
    cell they apply to, each rule's formula as that cell sees it (written
    as seen from the first cell of the rule's ranges)."""
    from openpyxl.formula.translate import Translator
    wb = openpyxl.load_workbook(path)
    out = []
    for ws in wb.worksheets:
        p = ws.title

        def cells(sqref):
            for rng in str(sqref).split():
                for row in openpyxl.utils.cell.rows_from_range(rng):
                    for coord in row:
                        yield coord

        for cf in ws.conditional_formatting:
            anchor = str(cf.sqref).split()[0].split(":")[0]
            for rule in cf.rules:
                for coord in cells(cf.sqref):
                    f = ";".join(Translator("=" + x, origin=anchor).translate_formula(coord)[1:] for x in rule.formula)
                    out.append("%s cf %s %s %s" % (p, coord, rule.type, f))
        for dv in ws.data_validations.dataValidation:
            for coord in cells(dv.sqref):
                out.append("%s dv %s %s %s" % (p, coord, dv.type, dv.formula1))
        for row in ws.iter_rows():
            for c in row:
                if c.hyperlink is not None:
                    out.append("%s link %s %s" % (p, c.coordinate, c.hyperlink.target or c.hyperlink.location))
        # openpyxl leaves the extension form out: read from the part, the
        # formulas moved by openpyxl's translator.
        for kind, sqref, rule_type, formulas in _extension_items(path, p):
            anchor = sqref.split()[0].split(":")[0]
            for coord in cells(sqref):
                f = ";".join(Translator("=" + x, origin=anchor).translate_formula(coord)[1:] for x in formulas)
                out.append("%s %s %s %s %s" % (p, kind, coord, rule_type, f))
    sys.stdout.write("".join(line + "\n" for line in sorted(out)))


def _sheet_parts(path):
    """Sheet title -> the XML root of its part."""
    import posixpath
    import xml.etree.ElementTree as ET
    main = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    rel_ns = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
    with zipfile.ZipFile(path) as z:
        book = ET.fromstring(z.read("xl/workbook.xml"))
        rels = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
        target = {r.get("Id"): r.get("Target") for r in rels}
        parts = {}
        for sh in book.iter(main + "sheet"):
            t = target[sh.get(rel_ns + "id")]
            name = t.lstrip("/") if t.startswith("/") else posixpath.normpath(posixpath.join("xl", t))
            parts[sh.get("name")] = ET.fromstring(z.read(name))
        return parts


def _extension_items(path, title):
    """("cf" or "dv", sqref, type, formulas) of the sheet's extension list."""
    root = _sheet_parts(path)[title]
    x14, xm = "{%s}" % X14, "{%s}" % XM
    items = []
    for cf in root.iter(x14 + "conditionalFormatting"):
        sqref = cf.find(xm + "sqref").text
        for rule in cf.findall(x14 + "cfRule"):
            items.append(("cf", sqref, rule.get("type"), [f.text for f in rule.findall(xm + "f")]))
    for dv in root.iter(x14 + "dataValidation"):
        f1 = dv.find(x14 + "formula1")
        items.append(("dv", dv.find(xm + "sqref").text, dv.get("type"),
                      [f1.find(xm + "f").text] if f1 is not None else []))
    return items


def twins(path):
    """The rules' ids and priorities: each main data bar rule's id names
    one rule of the extension form, with the same ranges; no two rules share
    an id or a priority. The faults, one a line, then "rules N bars M"."""
    main = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    x14, xm = "{%s}" % X14, "{%s}" % XM
    faults = []
    rules = bars = 0
    for title, root in _sheet_parts(path).items():
        ext_by_id = {}
        priorities = []
        for cf in root.iter(x14 + "conditionalFormatting"):
            for rule in cf.findall(x14 + "cfRule"):
                rules += 1
                rid = rule.get("id")
                if rid in ext_by_id:
                    faults.append("%s: id %s twice" % (title, rid))
                ext_by_id[rid] = cf.find(xm + "sqref").text
                if rule.get("priority"):
                    priorities.append(rule.get("priority"))
        for cf in root.findall(main + "conditionalFormatting"):
            for rule in cf.findall(main + "cfRule"):
                rules += 1
                priorities.append(rule.get("priority"))
                for i in rule.iter(x14 + "id"):
                    bars += 1
                    if ext_by_id.get(i.text) != cf.get("sqref"):
                        faults.append("%s: bar %s on %s has twin on %s" % (title, i.text, cf.get("sqref"),
                                                                          ext_by_id.get(i.text)))
        if len(set(priorities)) != len(priorities):
            faults.append("%s: priorities %s" % (title, " ".join(sorted(priorities, key=int))))
    sys.stdout.write("".join(f + "\n" for f in faults) + "rules %d bars %d\n" % (rules, bars))


def _office_convert(path, outdir, filter_name, ext):
    os.makedirs(outdir, exist_ok=True)
    profile = "file://" + os.path.abspath(os.path.join(outdir, "profile"))
    r = subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--norestore",
                        "--convert-to", ext + ":" + filter_name, "--outdir", outdir, path],
                       capture_output=True, timeout=600)
    made = os.path.join(outdir, os.path.splitext(os.path.basename(path))[0] + "." + ext)
    if r.returncode != 0 or not os.path.exists(made):
        sys.exit("LibreOffice did not convert %s: %s" % (path, r.stderr.decode(errors="replace")))
    return made


def office(path, outdir):
    """LibreOffice Calc reads the workbook and saves it again (as .xlsx in
    OUTDIR), with a profile of its own there; the new file's path."""
    print(_office_convert(path, outdir, "Calc MS Excel 2007 XML", "xlsx"))


def office_texts(path, outdir):
    """The active sheet's cells as LibreOffice Calc reads them (through its
    CSV export, UTF-8): "A1 text" a cell, CR and LF shown as \\r and \\n."""
    import csv
    from openpyxl.utils import get_column_letter
    made = _office_convert(path, outdir, "Text - txt - csv (StarCalc):44,34,76", "csv")
    out = []
    with open(made, newline="", encoding="utf-8") as f:
        for r, row in enumerate(csv.reader(f), 1):
            for c, v in enumerate(row, 1):
                if v:
                    out.append("%s%d %s" % (get_column_letter(c), r, v.replace("\r", "\\r").replace("\n", "\\n")))
    sys.stdout.write("".join(line + "\n" for line in out))


def looks(path):
    """The cell formats of the styles part and how many different looks
    they give: "formats N looks M"."""
    import xml.etree.ElementTree as ET
    ns = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("xl/styles.xml"))

    def items(name):
        return [ET.tostring(e) for e in root.find(ns + name) or []]

    fonts, fills, borders = items("fonts"), items("fills"), items("borders")
    codes = {f.get("numFmtId"): f.get("formatCode") for f in root.iter(ns + "numFmt")}
    xfs = list(root.find(ns + "cellXfs"))
    seen = set()
    for xf in xfs:
        def pick(table, key):
            i = int(xf.get(key, "0"))
            return table[i] if i < len(table) else None
        inner = tuple(ET.tostring(c) for c in xf)
        seen.add((pick(fonts, "fontId"), pick(fills, "fillId"), pick(borders, "borderId"),
                  codes.get(xf.get("numFmtId"), xf.get("numFmtId")), inner))
    print("formats %d looks %d" % (len(xfs), len(seen)))


def bench(out, rows, columns):
    """openpyxl writing the cells and styles of the benchmark job."""
    start = time.perf_counter()
    wb = openpyxl.Workbook()
    ws = wb.active
    thin = Side(style="thin")
    red = Font(color="FFFF0000")
    for r in range(1, rows + 1):
        for c in range(1, columns + 1):
            cell = ws.cell(row=r, column=c, value=(r * c if c % 2 else "品番%d" % r))
            if c == 1:
                cell.border = Border(bottom=thin)
            if c == 2:
                cell.font = red
    wb.save(out)
    import resource
    # Seconds, then the peak resident memory in kB.
    print("%.6f %d" % (time.perf_counter() - start, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))


def main(argv):
    cmd = argv[1]
    if cmd == "layout":
        opts = argv[5:]
        make_layout(argv[2], int(argv[3]), int(argv[4]), "palette" in opts, "refs" in opts, "prefixed" in opts,
                    "dtd" in opts, "claim4g" in opts, "second" in opts, "noformula" in opts, "badtype" in opts,
                    "anchored" in opts, "edgemerge" in opts,
                    "array" in opts, "x14" in opts, "sparkline" in opts, "namedfn" in opts,
                    next((o[5:] for o in opts if o.startswith("rule=")), None))
    elif cmd == "encrypt":
        encrypt(argv[2], argv[3], argv[4])
    elif cmd == "invoice":
        make_invoice(argv[2], int(argv[3]) if len(argv) > 3 else None)
    elif cmd == "dump":
        dump(argv[2])
    elif cmd == "strict":
        strict(argv[2])
    elif cmd == "looks":
        looks(argv[2])
    elif cmd == "anchored":
        anchored(argv[2])
    elif cmd == "twins":
        twins(argv[2])
    elif cmd == "office":
        office(argv[2], argv[3])
    elif cmd == "office_texts":
        office_texts(argv[2], argv[3])
    elif cmd == "values":
        values(argv[2])
    elif cmd == "stale":
        stale(argv[2])
    elif cmd == "shrink":
        make_shrink(argv[2])
    elif cmd == "bench":
        bench(argv[2], int(argv[3]), int(argv[4]))
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main(sys.argv)
