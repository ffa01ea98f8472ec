"""Checks the title column on a screenshot of the client area (binary PPM).

The banner lies at -1, -1 of the client area, 75 by H + 4. The text must be
white, within the cell x 8..68 (searched inside the body, x 7..69), running upward from the starting row, with
the middle of its run one pixel above the banner's middle; its ink may sit
off that middle by the letters' side bearings. Also checks the body's
gradient and the shadow at its top-left.
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import shots  # noqa: E402


def read_ppm(path):
    w, h, pix = shots.read_ppm(path)
    return w, h, lambda x, y: tuple(pix[(y * w + x) * 3:(y * w + x) * 3 + 3])


def main():
    path, client_h = sys.argv[1], int(sys.argv[2])
    w, h, px = read_ppm(path)
    banner_h = client_h + 4
    w_text = 330
    row = banner_h / 2 + w_text / 2
    start_y = int(row - 1) - 1          # in the client area
    run_mid = start_y - w_text / 2
    banner_mid = banner_h / 2 - 1       # in the client area
    # Inside the body, clear of its rounded corners (the window's own
    # background is white too).
    white = [(x, y) for y in range(14, h) for x in range(7, 70) if px(x, y) == (255, 255, 255)]
    failures = []
    if not white:
        failures.append("no white letters in the title column")
    else:
        xs = [p[0] for p in white]
        ys = [p[1] for p in white]
        x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
        ink_mid = (y0 + y1) / 2
        print(f"{path}: white ink x {x0}..{x1}, y {y0}..{y1}; ink middle {ink_mid}, "
              f"run middle {run_mid}, banner middle {banner_mid}")
        if x0 < 8 or x1 > 68:
            failures.append(f"ink outside the cell: x {x0}..{x1}")
        if y0 < start_y - w_text or y1 > start_y:
            failures.append(f"ink outside the run {start_y - w_text}..{start_y}: {y0}..{y1}")
        if y1 - y0 < 300:
            failures.append(f"text too short: {y1 - y0}")
        if not (0 <= banner_mid - run_mid <= 1.5):
            failures.append("run not centred")
        if abs(ink_mid - banner_mid) > 4:
            failures.append(f"ink off the middle by {ink_mid - banner_mid}")
    top, bottom = px(70, 11), px(70, banner_h - 8)
    print(f"  body near top {top}, near bottom {bottom}; shadow {px(1, h // 2)}, "
          f"background {px(w - 5, h // 2)}")
    if abs(top[0] - 212) > 8 or abs(top[2] - 237) > 5:
        failures.append(f"top of the gradient {top}")
    if abs(bottom[0] - 132) > 8 or abs(bottom[1] - 179) > 8 or abs(bottom[2] - 249) > 5:
        failures.append(f"bottom of the gradient {bottom}")
    shadow, back = px(1, h // 2), px(w - 5, h // 2)
    if sum(shadow) >= sum(back) - 30:
        failures.append(f"no shadow left of the body: {shadow} vs {back}")
    for f in failures:
        print("  FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
