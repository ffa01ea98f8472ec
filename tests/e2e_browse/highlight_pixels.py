#!/usr/bin/env python3
"""Counts the pixels of a PPM picture (stdin) that lie on the browse's row
highlight, the band from RGB(220, 235, 252) down to RGB(193, 219, 252)."""
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from shots import parse_ppm  # noqa: E402

try:
    w, h, px = parse_ppm(sys.stdin.buffer.read())
except ValueError as e:
    sys.exit(str(e))
count = 0
for i in range(0, len(px), 3):
    r, g, b = px[i], px[i + 1], px[i + 2]
    if 191 <= r <= 222 and 217 <= g <= 237 and b >= 250:
        # Along the band green falls by 16 while red falls by 27.
        if abs((220 - r) * 16 - (235 - g) * 27) <= 27 * 3:
            count += 1
print(count)
