"""RGB images for the screen comparisons: reading the renderer's PPM and the
X server's XWD screen dumps, cropping, comparing, and writing PNG evidence.

Only the standard library: pixels are kept as packed 8-bit R, G, B bytes, and
format conversion works on whole rows with slice assignment, which is fast
enough for a few hundred screen reads."""

import struct
import zlib


class Image:
    """width x height pixels, rows top to bottom, 3 bytes (R, G, B) each."""

    def __init__(self, width, height, rgb):
        if len(rgb) != width * height * 3:
            raise ValueError(f"{width}x{height} image needs {width * height * 3} bytes, got {len(rgb)}")
        self.width = width
        self.height = height
        self.rgb = bytes(rgb)

    def __eq__(self, other):
        return (isinstance(other, Image) and self.width == other.width
                and self.height == other.height and self.rgb == other.rgb)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return (self.rgb[i] << 16) | (self.rgb[i + 1] << 8) | self.rgb[i + 2]


def read_ppm(data):
    """Binary PPM (P6, maxval 255), as ondavel-render writes it."""
    fields = []
    pos = 0
    while len(fields) < 4:
        while pos < len(data) and data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while end < len(data) and not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pos += 1  # the single whitespace byte after maxval
    return Image(width, height, data[pos:pos + width * height * 3])


# The 25 header fields of an XWD file (X11/XWDFile.h), in order.
_XWD_FIELDS = (
    "header_size file_version pixmap_format pixmap_depth pixmap_width pixmap_height"
    " xoffset byte_order bitmap_unit bitmap_bit_order bitmap_pad bits_per_pixel"
    " bytes_per_line visual_class red_mask green_mask blue_mask bits_per_rgb"
    " colormap_entries ncolors window_width window_height window_x window_y"
    " window_bdrwidth").split()
_XWD_VERSION = 7
_ZPIXMAP = 2
_XWD_COLOR_SIZE = 12
_LSB_FIRST = 0


class XwdScreen:
    """A ZPixmap XWD dump (xwd's output, or Xvfb's -fbdir screen file) whose
    pixels hold their red, green and blue in whole bytes, as at depth 24.
    The header is read, never assumed: bits per pixel (3 or 4 bytes), the
    bytes per line, the byte order and the channel masks all vary."""

    def __init__(self, data):
        header = dict(zip(_XWD_FIELDS, struct.unpack_from(">25I", data)))
        if header["file_version"] != _XWD_VERSION:
            header = dict(zip(_XWD_FIELDS, struct.unpack_from("<25I", data)))
        if header["file_version"] != _XWD_VERSION:
            raise ValueError("not an XWD file")
        if header["pixmap_format"] != _ZPIXMAP:
            raise ValueError("XWD dump is not a ZPixmap")
        bpp = header["bits_per_pixel"]
        if bpp not in (24, 32):
            raise ValueError(f"XWD dump has {bpp} bits per pixel; 24 or 32 expected")
        self.width = header["pixmap_width"]
        self.height = header["pixmap_height"]
        self._stride = header["bytes_per_line"]
        self._bytes_per_pixel = bpp // 8
        self._offsets = [self._byte_of(header[m], header["byte_order"])
                         for m in ("red_mask", "green_mask", "blue_mask")]
        self._pixels_at = header["header_size"] + header["ncolors"] * _XWD_COLOR_SIZE
        self._data = data
        needed = self._pixels_at + self._stride * self.height
        if len(data) < needed:
            raise ValueError(f"XWD dump truncated: {len(data)} bytes of {needed}")

    def _byte_of(self, mask, byte_order):
        """Which byte of a pixel holds the channel with this mask."""
        for shift in range(0, 8 * self._bytes_per_pixel, 8):
            if mask == 0xFF << shift:
                index = shift // 8
                return index if byte_order == _LSB_FIRST else self._bytes_per_pixel - 1 - index
        raise ValueError(f"XWD channel mask {mask:#x} is not a whole byte")

    def crop(self, left, top, width, height):
        """The rectangle as an Image. Parts off the screen are an error: a
        window partly off screen cannot be compared."""
        if left < 0 or top < 0 or left + width > self.width or top + height > self.height:
            raise ValueError(f"{width}x{height} at ({left}, {top}) is not inside the "
                             f"{self.width}x{self.height} screen")
        bpp = self._bytes_per_pixel
        out = bytearray(width * height * 3)
        row_bytes = width * 3
        for y in range(height):
            start = self._pixels_at + (top + y) * self._stride + left * bpp
            row = self._data[start:start + width * bpp]
            dst = y * row_bytes
            for channel, offset in enumerate(self._offsets):
                out[dst + channel:dst + row_bytes:3] = row[offset::bpp]
        return Image(width, height, out)


def differences(expected, actual, limit=10):
    """(count, first differing pixels as (x, y, expected, actual)); sizes
    must agree."""
    first = []
    count = 0
    if expected.rgb == actual.rgb:
        return 0, first
    for i in range(0, len(expected.rgb), 3):
        if expected.rgb[i:i + 3] != actual.rgb[i:i + 3]:
            count += 1
            if len(first) < limit:
                p = i // 3
                x, y = p % expected.width, p // expected.width
                first.append((x, y, expected.pixel(x, y), actual.pixel(x, y)))
    return count, first


def describe_difference(expected, actual):
    if (expected.width, expected.height) != (actual.width, actual.height):
        return (f"sizes differ: expected {expected.width}x{expected.height}, "
                f"screen {actual.width}x{actual.height}")
    count, first = differences(expected, actual)
    lines = [f"{count} of {expected.width * expected.height} pixels differ; first:"]
    lines += [f"  ({x}, {y}) expected #{e:06x} screen #{a:06x}" for x, y, e, a in first]
    return "\n".join(lines)


def write_png(path, image):
    """8-bit RGB PNG, for looking at a failure."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    row_bytes = image.width * 3
    raw = b"".join(b"\x00" + image.rgb[y * row_bytes:(y + 1) * row_bytes]
                   for y in range(image.height))
    ihdr = struct.pack(">IIBBBBB", image.width, image.height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


FACE = b"\xf0\xf0\xf0"  # clBtnFace


def blocks(image, n, width=None, height=None):
    """image with every pixel an n x n block, on a width x height window
    whose pixels beyond the last whole block show the face colour."""
    width = width or image.width * n
    height = height or image.height * n
    rows = []
    for y in range(image.height):
        row = image.rgb[3 * image.width * y:3 * image.width * (y + 1)]
        wide = b"".join(row[3 * x:3 * x + 3] * n for x in range(image.width))
        wide += FACE * (width - image.width * n)
        rows.extend([wide] * n)
    rows.extend([FACE * width] * (height - image.height * n))
    return Image(width, height, b"".join(rows))


def blocks_part(image, n, left, top, width, height):
    """The width x height rectangle at (left, top) of blocks(image, n),
    made without the whole: a window at a large scale has more pixels than
    the screen that shows part of it."""
    full_width, full_height = image.width * n, image.height * n
    if left < 0 or top < 0 or left + width > full_width or top + height > full_height:
        raise ValueError(f"{width}x{height} at ({left}, {top}) is not inside the "
                         f"{full_width}x{full_height} picture")
    first, last = left // n, (left + width - 1) // n
    rows = {}
    out = []
    for y in range(top, top + height):
        row = y // n
        if row not in rows:
            pixels = image.rgb[3 * (image.width * row + first):3 * (image.width * row + last + 1)]
            wide = b"".join(pixels[3 * x:3 * x + 3] * n for x in range(last - first + 1))
            start = 3 * (left - first * n)
            rows[row] = wide[start:start + 3 * width]
        out.append(rows[row])
    return Image(width, height, b"".join(out))
