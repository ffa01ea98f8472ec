#!/usr/bin/python3
"""ink.py SHOT X Y W H: prints how many pixels of the rectangle are not near
white, and the rightmost column (relative to X) that has one (-1: none)."""
import subprocess
import sys

shot, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
raw = subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                     check=True, capture_output=True).stdout
count, right = 0, -1
for i in range(0, len(raw) - 2, 3):
    if min(raw[i], raw[i + 1], raw[i + 2]) < 200:
        count += 1
        right = max(right, (i // 3) % w)
print(count, right)
