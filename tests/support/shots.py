"""Reading screenshots for the end-to-end checks: binary 8-bit PPM (P6)."""


def parse_ppm(data):
    """Returns (width, height, pixels) of a P6 picture; pixels holds R, G, B
    bytes row by row."""
    fields, pos = [], 0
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
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit PPM")
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[pos + 1:pos + 1 + w * h * 3]


def read_ppm(path):
    with open(path, "rb") as f:
        return parse_ppm(f.read())
