"""Small edge-case DBF tables written into a folder, for the reader tests."""
import os
import struct

HIGH = bytes(range(128, 256))


def dbf(path, version, fields, records, eof=True, lang=0x01):
    """fields: (name, type, length, decimals); records: (flag, [bytes per field])."""
    reclen = 1 + sum(f[2] for f in fields)
    hlen = 32 + 32 * len(fields) + 1
    head = bytearray(struct.pack("<BBBBIHH20x", version, 124, 1, 2, len(records), hlen, reclen))
    head[29] = lang
    for name, typ, length, dec in fields:
        if typ == "C" and length > 255:
            length, dec = length & 0xFF, length >> 8
        head += struct.pack("<11sc4xBB14x", name.encode(), typ.encode(), length, dec)
    head += b"\r"
    body = b""
    for flag, values in records:
        assert all(len(v) == f[2] for v, f in zip(values, fields)), (path, values)
        body += flag + b"".join(values)
    with open(path, "wb") as f:
        f.write(bytes(head) + body + (b"\x1a" if eof else b""))
    return path


def dbt3(path, memos):
    """dBase III memo file; returns the block number of each memo (0 for None)."""
    blocks, data = [], b""
    for m in memos:
        if m is None:
            blocks.append(0)
            continue
        blocks.append(1 + len(data) // 512)
        chunk = m + b"\x1a\x1a"
        data += chunk + b"\0" * (-len(chunk) % 512)
    with open(path, "wb") as f:
        f.write(struct.pack("<I", 1 + len(data) // 512).ljust(512, b"\0") + data)
    return blocks


def dbt4(path, memos, block=512):
    blocks, data = [], b""
    for m in memos:
        if m is None:
            blocks.append(0)
            continue
        blocks.append(1 + len(data) // block)
        chunk = b"\xff\xff\x08\x00" + struct.pack("<I", 8 + len(m) + 2) + m + b"\x1f\x1f"
        data += chunk + b"\0" * (-len(chunk) % block)
    head = bytearray(block)
    head[0:4] = struct.pack("<I", 1 + len(data) // block)
    head[20:22] = struct.pack("<H", block)
    with open(path, "wb") as f:
        f.write(bytes(head) + data)
    return blocks


def fpt(path, memos, block=64):
    blocks, data = [], b""
    first = 512 // block
    for m in memos:
        if m is None:
            blocks.append(0)
            continue
        blocks.append(first + len(data) // block)
        chunk = struct.pack(">II", 1, len(m)) + m
        data += chunk + b"\0" * (-len(chunk) % block)
    head = struct.pack(">IHH", first + len(data) // block, 0, block).ljust(512, b"\0")
    with open(path, "wb") as f:
        f.write(head + data)
    return blocks


def num(v, n):
    return v.rjust(n).encode()


def write_all(folder):
    out = []
    p = lambda name: os.path.join(folder, name)  # noqa: E731

    # No memo: every plain type, odd values, deleted records, no EOF marker.
    fields = [("NAME", "C", 10, 0), ("QTY", "N", 5, 0), ("PRICE", "N", 9, 3), ("RATE", "F", 8, 2),
              ("BORN", "D", 8, 0), ("OK", "L", 1, 0)]
    recs = [
        (b" ", [b"Alpha     ", num("12", 5), num("-3.250", 9), num("0.50", 8), b"20240301", b"T"]),
        (b"*", [b"  lead    ", num("", 5), num("", 9), num("", 8), b"        ", b"?"]),
        (b" ", [b"tab\tnul\0\0 ", b"*****", num("1,5", 9), b"********", b"00000000", b"n"]),
        (b" ", [b"          ", num("-0", 5), num("1e3", 9), num("-1.25", 8), b"20240230", b"X"]),
        (b"*", [b"last      ", num("99999", 5), num("12345.678", 9), num("7", 8), b"NotADate", b"y"]),
    ]
    out.append(dbf(p("plain.dbf"), 0x03, fields, recs, eof=False))

    # Empty table.
    out.append(dbf(p("empty.dbf"), 0x03, fields, []))

    # Odd field lengths: 1 byte, 254, 300 (length high byte in the decimals), wide numbers.
    fields = [("A", "C", 1, 0), ("LONG", "C", 254, 0), ("WIDE", "C", 300, 0), ("N1", "N", 1, 0),
              ("N20", "N", 20, 5)]
    recs = [(b" ", [b"x", b"y" * 254, (b"z" * 299) + b"!", b"7", num("-12345678901.12345", 20)]),
            (b" ", [b" ", b" " * 254, b" " * 300, b" ", b" " * 20])]
    out.append(dbf(p("lengths.dbf"), 0x03, fields, recs))

    # Every byte above 127, in text and memo (dBase III memo).
    memos = [HIGH, None, b"line 1\r\nline 2 " + HIGH[:16], b"x" * 1500]
    blocks = dbt3(p("high.dbt"), memos)
    fields = [("TEXT", "C", 128, 0), ("NOTE", "M", 10, 0)]
    recs = [(b" ", [HIGH, num(str(blocks[0]), 10)]),
            (b"*", [HIGH[::-1], b" " * 10]),
            (b" ", [b"plain".ljust(128), num(str(blocks[2]), 10)]),
            (b" ", [b"long memo".ljust(128), num(str(blocks[3]), 10)])]
    out.append(dbf(p("high.dbf"), 0x83, fields, recs))

    # dBase IV memo with 0x1F terminators.
    for name, bs in (("db4memo", 512),):
        memos = [b"first memo", None, b"second " * 100, HIGH[:10]]
        blocks = dbt4(p(name + ".dbt"), memos, bs)
        fields = [("ID", "N", 3, 0), ("MEMO", "M", 10, 0)]
        recs = [(b"*" if i == 1 else b" ", [num(str(i), 3), num(str(b), 10) if b else b" " * 10])
                for i, b in enumerate(blocks)]
        out.append(dbf(p(name + ".dbf"), 0x8B, fields, recs))

    # FoxPro 2 with an .fpt memo (10-digit block numbers).
    memos = [b"fox memo", None, b"more " * 40 + HIGH[:5]]
    blocks = fpt(p("fox.fpt"), memos)
    fields = [("NAME", "C", 8, 0), ("NOTES", "M", 10, 0)]
    recs = [(b" ", [b"fox".ljust(8), num(str(b), 10) if b else b" " * 10]) for b in blocks]
    out.append(dbf(p("fox.dbf"), 0xF5, fields, recs))

    # Visual FoxPro binary types with a 4-byte memo pointer.
    memos = [b"vfp memo", None]
    blocks = fpt(p("vfp.fpt"), memos)
    fields = [("I", "I", 4, 0), ("Y", "Y", 8, 4), ("T", "T", 8, 0), ("B", "B", 8, 2), ("M", "M", 4, 0)]
    recs = [
        (b" ", [struct.pack("<i", -42), struct.pack("<q", -123456789), struct.pack("<II", 2460371, 45296789),
                struct.pack("<d", 3.25), struct.pack("<I", blocks[0])]),
        (b" ", [struct.pack("<i", 2**31 - 1), struct.pack("<q", 5), b" " * 8, struct.pack("<d", -1e-300),
                struct.pack("<I", 0)]),
    ]
    out.append(dbf(p("vfp.dbf"), 0x30, fields, recs))
    return out
