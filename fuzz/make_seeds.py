#!/usr/bin/python3
"""Writes fuzz seeds (see dbf_fuzz.cpp for the input layout) into a folder:
the sample table and the real-world tables, cut to a few records and the
start of their memo file, each with one of a spread of bounds."""
import glob
import os
import struct
import sys

out, sources = sys.argv[1], sys.argv[2:]
os.makedirs(out, exist_ok=True)
BOUNDS = (0, 1, 7, 60, 128, 140, 255)  # see Bound in dbf_fuzz.cpp
tables = []
for s in sources:
    tables += sorted(glob.glob(os.path.join(s, "**", "*.dbf"), recursive=True)) if os.path.isdir(s) else [s]
for i, path in enumerate(tables):
    data = bytearray(open(path, "rb").read())
    if len(data) >= 12:
        hlen, reclen = struct.unpack_from("<HH", data, 8)
        keep = max(0, min(struct.unpack_from("<I", data, 4)[0], 5, (len(data) - hlen) // max(reclen, 1)))
        if 32 < hlen <= len(data) and reclen > 0:
            struct.pack_into("<I", data, 4, keep)
            data = data[:hlen + keep * reclen] + b"\x1a"
    memo = b""
    stem = os.path.splitext(path)[0]
    for ext in (".dbt", ".DBT", ".fpt", ".FPT"):
        if os.path.exists(stem + ext):
            memo = open(stem + ext, "rb").read()[:6144]
            break
    with open(os.path.join(out, "seed%03d" % i), "wb") as f:
        f.write(struct.pack("<IB", len(data), BOUNDS[i % len(BOUNDS)]) + bytes(data) + memo)
print("%d seeds" % len(tables))
