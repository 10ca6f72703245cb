"""Writes two small pictures that take far more time and memory than their
size: a GIF whose 8192 x 8192 screen is paid for by a comment, holding 100
frames of one pixel, and an 8192 x 8192 RGB PNG of zeros. fuzz_new_all_frames
reports both (out of memory), as it should until decoding is bounded by what
is cut.
    python3 make_hostile.py [FOLDER]"""
import os
import struct
import sys
import zlib


def padded_screen_gif(width=8192, height=8192, frames=100, comment=16500):
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0) + bytes([0, 0, 0, 255, 255, 255])
    out += b"\x21\xfe"
    while comment > 0:
        length = min(255, comment)
        out += bytes([length]) + b"c" * length
        comment -= length
    out += b"\x00"
    for k in range(frames):
        out += b"\x21\xf9\x04\x00\x0a\x00\x00\x00"
        out += b"," + struct.pack("<HHHHB", k % 64, 0, 1, 1, 0) + bytes([2, 2, 0x44, 0x01, 0])
    return out + b";"


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def zeros_png(side=8192):
    rows = (b"\0" + bytes(3 * side)) * side
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, blob in (("padded-screen-100-frames.gif", padded_screen_gif()), ("zeros-8192-rgb.png", zeros_png())):
        with open(os.path.join(folder, name), "wb") as file:
            file.write(blob)


if __name__ == "__main__":
    main()
