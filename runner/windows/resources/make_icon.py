#!/usr/bin/env python3
"""Writes app_icon.ico: seven 32-bit images (256 to 16 px), each a PNG, of
a rounded steel-blue square with a white "F"."""
import struct
import sys
import zlib

SIZES = (256, 128, 64, 48, 32, 24, 16)
BACK = (0x1F, 0x3A, 0x5F)


def pixel(x, y, n):
    u, v = (x + 0.5) / n, (y + 0.5) / n
    r = 0.18
    cx = min(max(u, r), 1 - r)
    cy = min(max(v, r), 1 - r)
    if (u - cx) ** 2 + (v - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    stem = 0.30 <= u <= 0.44 and 0.22 <= v <= 0.78
    top = 0.30 <= u <= 0.72 and 0.22 <= v <= 0.35
    middle = 0.30 <= u <= 0.64 and 0.45 <= v <= 0.57
    if stem or top or middle:
        return (255, 255, 255, 255)
    return BACK + (255,)


def png(n):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y, n)) for x in range(n)) for y in range(n))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main(path):
    images = [png(n) for n in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "app_icon.ico")
