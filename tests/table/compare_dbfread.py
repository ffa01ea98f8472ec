#!/usr/bin/python3
"""Compares what the table layer reads (through dbf_dump) with python3-dbfread.

    compare_dbfread.py DUMP [--must-read] [--edge-tables] PATH...

PATH is a .dbf file or a folder searched for them. Both readers decode text
with CP437, the table layer's one code page, so a difference is a difference
in reading the bytes, not in the choice of code page (the tables' language
driver bytes are not used). A table the layer refuses must be one that
dbfread cannot read either, or refused with a clear reason; with --must-read
every table must read. --edge-tables adds the generated edge-case tables.
Exits 77 (skipped) when a PATH does not exist.
"""
import datetime
import decimal
import glob
import json
import os
import struct
import subprocess
import sys
import tempfile

import dbfread
from dbfread.memo import open_memofile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import edge_tables  # noqa: E402

CP = "cp437"


def expected_text(parser, field, raw, ours):
    """The display text the layer should give for raw field bytes."""
    t = field.type
    try:
        val = parser.parse(field, raw)
    except (ValueError, struct.error, IOError):
        if t in "NF":
            return raw.decode(CP).strip(" ")
        if t in "DLCV":
            return raw.decode(CP).rstrip(" \0")
        return ""
    if t in "CV":
        return val
    if t in "NF":
        # Numbers are shown as stored: reading our text back gives the value.
        try:
            same = parser.parse(field, ours.encode(CP)) == val
        except ValueError:
            same = False
        return ours if same else repr(val)
    if t == "D":
        return "" if val is None else val.isoformat()
    if t == "L":
        return {True: "T", False: "F", None: ""}[val]
    if t in "I+":
        return str(val)
    if t == "Y":
        return ours if decimal.Decimal(ours) == val else str(val)
    if t in "T@":
        return "" if val is None else val.strftime("%Y-%m-%d %H:%M:%S")
    if t == "0":
        return val.hex().upper()
    if isinstance(val, float):
        return ours if float(ours) == val else repr(val)
    if val is None:
        return ""
    return val if isinstance(val, str) else bytes(val).decode(CP)


def is_db4_memo(table, field):
    return (field.type in "MGPB" and table.memofilename and table.memofilename.lower().endswith(".dbt")
            and table.header.dbversion != 0x83)


def compare(dump, path, must_read):
    out = subprocess.run([dump, path], check=True, capture_output=True, text=True).stdout
    lines = [json.loads(line) for line in out.splitlines()]
    try:
        table = dbfread.DBF(path, encoding=CP, raw=True, recfactory=None)  # names may repeat
        table_error = None
    except Exception as e:  # dbfread refuses the whole table
        table, table_error = None, e
    if "error" in lines[0]:
        err = lines[0]["error"]
        what = "refused: %s/%d os %d %s" % (err["file"], err["subcode"], err["os"], err["reason"])
        if must_read:
            return ["%s must read but was %s" % (path, what)]
        if not err["reason"] or err["subcode"] not in (1001, 1002):
            return ["%s: unclear open error %r" % (path, err)]
        print("  %-50s %s (dbfread: %s)" % (path, what, table_error or "reads it"))
        return []
    if table_error is not None:
        return ["%s: read by us but dbfread fails: %s" % (path, table_error)]

    problems = []
    head, records = lines[0], lines[1:]
    names = [f[0] for f in head["fields"]]
    if names != table.field_names:
        problems.append("%s: field names %r != %r" % (path, names, table.field_names))
    memo = open_memofile(table.memofilename, table.header.dbversion) if table.memofilename else None
    parser = dbfread.FieldParser(table, memo)
    ours_by_flag = {b" ": [], b"*": []}
    others = 0
    for flag, values in records:
        key = bytes([flag]) if flag >= 0 else None
        if key in ours_by_flag:
            ours_by_flag[key].append(values)
        else:
            others += 1  # dbfread skips records whose flag is neither ' ' nor '*'
    for flag, ours in ours_by_flag.items():
        theirs = list(table._iter_records(flag))
        if len(theirs) != len(ours):
            problems.append("%s: %d records with flag %r, dbfread %d" % (path, len(ours), flag, len(theirs)))
        for n, (mine, rec) in enumerate(zip(ours, theirs)):
            for field, value, (_, raw) in zip(table.fields, mine, rec):
                want = expected_text(parser, field, raw, value)
                if is_db4_memo(table, field) and want.startswith(value) and len(want) - len(value) <= 8:
                    # dbfread takes the length in a dBase IV memo block as the
                    # count of bytes after the 8-byte block header, but the
                    # length counts that header: it reads up to 8 bytes past
                    # the memo. The layer stops at the memo's end.
                    want = value
                if value != want:
                    problems.append("%s: record %d (flag %r) field %s: %r != %r"
                                    % (path, n + 1, flag, field.name, value, want))
    if memo:
        memo._close()
    print("  %-50s %d records, %d fields%s: %s" % (
        path, len(records), len(names), " (%d with other flags)" % others if others else "",
        "differs" if problems else "same"))
    return problems[:20]


def main():
    args = sys.argv[1:]
    dump = args.pop(0)
    must_read = "--must-read" in args
    edge = "--edge-tables" in args
    paths = [a for a in args if not a.startswith("--")]
    missing = [p for p in paths if not os.path.exists(p)]
    if missing:
        print("not found, comparison skipped:", ", ".join(missing))
        return 77
    files = []
    for p in paths:
        files += sorted(glob.glob(os.path.join(p, "**", "*.dbf"), recursive=True)) if os.path.isdir(p) else [p]
    with tempfile.TemporaryDirectory() as tmp:
        if edge:
            files += edge_tables.write_all(tmp)
        if not files:
            print("no tables to compare")
            return 1
        problems = []
        for f in files:
            problems += compare(dump, f, must_read)
    for p in problems:
        print("MISMATCH", p)
    print("%d tables, %d problems" % (len(files), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
