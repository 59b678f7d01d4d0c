#!/usr/bin/env python3
"""Writes the key-bundle carrier pictures used by the tests.

Independent of the app's own writer: bit k of the stream is the lowest bit of
byte (k // 3) * 4 + k % 3 of the RGBA pixels, characters are eight bits each,
most significant first, and the text ends with "#eol".
"""
import struct
import zlib
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def png(width, height, rgba):
    raw = b"".join(b"\x00" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def base_pixels(width, height, seed):
    out = bytearray()
    state = seed
    for _ in range(width * height):
        for _ in range(3):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            out.append((state >> 16) & 0xFF)
        out.append(255)
    return out


def embed(pixels, text):
    bits = "".join(format(ord(c), "08b") for c in text + "#eol")
    for i, bit in enumerate(bits):
        index = (i // 3) * 4 + i % 3
        pixels[index] = (pixels[index] & 0xFE) | int(bit)
    return pixels


BUNDLE = ('{"decryption_algo":"aes-256-cbc","decryption_key":"k-main-7f3a",'
          '"excel_decryption_key":"k-excel-19","search_decryption_algo":"aes-256-cbc",'
          '"search_token_key":"k-stok","search_res_key":"k-sres",'
          '"security_token":"00112233445566778899aabbccddeeff","note":"ignored"}')

if __name__ == "__main__":
    width, height = 32, 32
    with open(os.path.join(HERE, "carrier_bundle.png"), "wb") as f:
        f.write(png(width, height, bytes(embed(base_pixels(width, height, 7), BUNDLE))))
    # Low bits left as they come: no end marker anywhere in the picture.
    plain = base_pixels(8, 8, 11)
    stream = "".join(str(plain[(k // 3) * 4 + k % 3] & 1) for k in range(8 * 8 * 3))
    assert format(0x23656F6C, "032b") not in stream
    with open(os.path.join(HERE, "no_marker.png"), "wb") as f:
        f.write(png(8, 8, bytes(plain)))
