#!/usr/bin/env python3
"""Does a PNG written by the Windows ondavel-render (its own writer over
zlib: 8-bit RGB, no interlacing, every row unfiltered) hold exactly the
pixels of a PPM? Checks the signature, the chunks' CRCs, the header and
the pixels; exits 1 with the first difference.

usage: png_matches_ppm.py PICTURE.png REFERENCE.ppm

Its shared modules are in tests/support/, which must be on PYTHONPATH
(scripts/cross-test puts it there).
"""

import struct
import sys
import zlib

sys.dont_write_bytecode = True
from images import read_ppm  # noqa: E402


def fail(why):
    sys.exit(f"png_matches_ppm: {why}")


def png_rows(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("no PNG signature")
    pos, header, idat, ended = 8, None, b"", False
    while pos < len(data) and not ended:
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            fail(f"{kind.decode()} chunk has a wrong CRC")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        ended = kind == b"IEND"
        pos += 12 + length
    if not header or not ended:
        fail("no IHDR or no IEND")
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 2, 0):
        fail(f"not 8-bit RGB without interlacing: {header}")
    raw = zlib.decompress(idat)
    stride = 3 * width + 1
    if len(raw) != stride * height or any(raw[y * stride] for y in range(height)):
        fail("rows are not all unfiltered, or their size is wrong")
    return width, height, b"".join(raw[y * stride + 1:(y + 1) * stride] for y in range(height))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().split("\n\n")[1])
    with open(sys.argv[1], "rb") as f:
        png = png_rows(f.read())
    with open(sys.argv[2], "rb") as f:
        image = read_ppm(f.read())
    ppm = image.width, image.height, image.rgb
    if png[:2] != ppm[:2]:
        fail(f"the PNG is {png[0]}x{png[1]}, the reference {ppm[0]}x{ppm[1]}")
    if png[2] != ppm[2]:
        first = next(i for i in range(len(ppm[2])) if png[2][i] != ppm[2][i]) // 3
        fail(f"pixels differ, the first at ({first % ppm[0]}, {first // ppm[0]})")
    print(f"{png[0]}x{png[1]}: the same pixels")


if __name__ == "__main__":
    main()
