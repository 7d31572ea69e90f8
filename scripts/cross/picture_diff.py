#!/usr/bin/env python3
"""Says how two binary PPM (P6) pictures differ, for the cross-target report:

    picture_diff.py EXPECTED.ppm ACTUAL.ppm

prints one line: the sizes if they differ, else the number of differing
pixels and the bounding box of them."""
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = data.split(maxsplit=4)
    if len(fields) < 4 or fields[0] != b"P6":
        raise ValueError(f"{path}: not a binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[len(data) - 3 * width * height:] if width * height else b""
    return width, height, pixels


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    try:
        w1, h1, p1 = read_ppm(sys.argv[1])
        w2, h2, p2 = read_ppm(sys.argv[2])
    except (OSError, ValueError) as error:
        print(f"unreadable: {error}")
        return
    if (w1, h1) != (w2, h2):
        print(f"size {w2}x{h2}, expected {w1}x{h1}")
        return
    differing = [i // 3 for i in range(0, len(p1), 3) if p1[i:i + 3] != p2[i:i + 3]]
    if not differing:
        print("same pixels (the files differ elsewhere)")
        return
    xs = [i % w1 for i in differing]
    ys = [i // w1 for i in differing]
    print(f"{len(differing)} pixels differ, columns {min(xs)}..{max(xs)}, "
          f"rows {min(ys)}..{max(ys)}")


if __name__ == "__main__":
    main()
