#!/usr/bin/env python3
"""Counts the pixels of a PPM picture (stdin) that lie on the browse's row
highlight, the band from RGB(220, 235, 252) down to RGB(193, 219, 252)."""
import sys

data = sys.stdin.buffer.read()
fields = []
pos = 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    if data[pos:pos + 1] == b"#":
        pos = data.index(b"\n", pos)
        continue
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[pos:end])
    pos = end
pos += 1
if fields[0] != b"P6" or int(fields[3]) != 255:
    sys.exit("not an 8-bit PPM")
w, h = int(fields[1]), int(fields[2])
px = data[pos:pos + w * h * 3]
count = 0
for i in range(0, len(px), 3):
    r, g, b = px[i], px[i + 1], px[i + 2]
    if 191 <= r <= 222 and 217 <= g <= 237 and b >= 250:
        # Along the band green falls by 16 while red falls by 27.
        if abs((220 - r) * 16 - (235 - g) * 27) <= 27 * 3:
            count += 1
print(count)
