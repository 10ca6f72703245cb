#!/usr/bin/env python3
"""What hostile pictures of at most 1 MiB cost tlbtool: wall time and peak
memory (/usr/bin/time -f '%e %M') of new, add and new --all-frames, each cut
to a window of 64 x 64 (at the top, or with --bottom at the bottom of an
8192-pixel picture, which New must still read whole for its colours).

The pictures are those of tests/tools/test_tlbtool_hostile_pictures.py, and
16-bit zlib bombs of 8192 x 8192 RGB and RGBA, the most a PNG of 64 Mi
pixels asks libpng to inflate (512 MiB).

    bench/measure_hostile.py --tlbtool build-release/tools/tlbtool
    bench/measure_hostile.py --tlbtool OTHER/tools/tlbtool --bottom

With --whole, instead: small palette PNGs whose whole picture is one frame
as large as the format allows (1,020 pixels wide, up to 32,767 high), cut
whole, which is not hostile but bounds what a small file can ask.

    bench/measure_hostile.py --tlbtool build-release/tools/tlbtool --whole
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
import test_tlbtool_hostile_pictures as hostile  # noqa: E402
from pictures import png_bytes  # noqa: E402


def zero_png_16(side, colour_type):
    channels = {2: 3, 6: 4}[colour_type]
    header = hostile.chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 16, colour_type, 0, 0, 0))
    data = hostile.zero_stream((side * channels * 2 + 1) * side)
    return b"\x89PNG\r\n\x1a\n" + header + hostile.chunk(b"IDAT", data) + hostile.chunk(b"IEND", b"")


def striped_png(width, height):
    """A palette PNG of four colours in stripes 10 pixels wide: small on disk, every pixel a colour."""
    row = bytes([0]) + bytes((x // 10) % 4 for x in range(width))
    header = hostile.chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
    palette = hostile.chunk(b"PLTE", bytes([200, 0, 0, 0, 200, 0, 0, 0, 200, 200, 200, 0]))
    data = hostile.chunk(b"IDAT", zlib.compress(row * height, 9))
    return b"\x89PNG\r\n\x1a\n" + header + palette + data + hostile.chunk(b"IEND", b"")


def measure_whole(tlbtool, directory):
    print("%-40s %-4s %6s %8s  %s" % ("picture (bytes)", "", "s", "KiB", "status, library bytes"))
    for width, height in ((1000, 12000), (1020, 32000)):
        picture = os.path.join(directory, "whole.png")
        blob = striped_png(width, height)
        with open(picture, "wb") as file:
            file.write(blob)
        library = os.path.join(directory, "w.tlb")
        for command in ("new", "add"):
            # add of the same picture stores a reference, but reads the picture whole as new does
            code, seconds, peak, _ = measure(tlbtool, [command, library, picture])
            print("%-40s %-4s %6.2f %8d  %d %d" % ("%d x %d (%d)" % (width, height, len(blob)), command, seconds,
                                                   peak, code, os.path.getsize(library)))
        os.remove(library)


def measure(tlbtool, words):
    done = subprocess.run(["/usr/bin/time", "-f", "%e %M", tlbtool, *words], capture_output=True, text=True)
    seconds, peak = done.stderr.splitlines()[-1].split()
    lines = [line for line in done.stderr.splitlines()[:-1] if line.startswith("tlbtool:")]
    return done.returncode, float(seconds), int(peak), lines[0] if lines else ""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tlbtool", required=True)
    parser.add_argument("--bottom", action="store_true", help="cut the window at rows 8128-8191")
    parser.add_argument("--whole", action="store_true", help="frames as large as the format allows, cut whole")
    arguments = parser.parse_args()
    if arguments.whole:
        directory = tempfile.mkdtemp()
        try:
            measure_whole(arguments.tlbtool, directory)
        finally:
            shutil.rmtree(directory)
        return
    pictures = [(name, blob) for name, blob, _ in hostile.hostile_pictures()]
    pictures += [("a zlib bomb of 8192 x 8192 RGB, 16 bits", zero_png_16(8192, 2)),
                 ("a zlib bomb of 8192 x 8192 RGBA, 16 bits", zero_png_16(8192, 6))]
    window = "0,8128,64,64" if arguments.bottom else "0,0,64,64"
    directory = tempfile.mkdtemp()
    try:
        greys = [(17 * i, 17 * i, 17 * i) for i in range(15)] + [(255, 0, 255)]
        base = os.path.join(directory, "base.png")
        with open(base, "wb") as file:
            file.write(png_bytes(16, 16, [i % 15 for i in range(256)], greys))
        library = os.path.join(directory, "a.tlb")
        subprocess.run([arguments.tlbtool, "new", library, base], check=True)
        print("%-72s %-10s %6s %8s  %s" % ("picture (bytes)", "command", "s", "KiB", "status, line"))
        for name, blob in pictures:
            picture = os.path.join(directory, "hostile")
            with open(picture, "wb") as file:
                file.write(blob)
            for command, words in (("new", ["new", os.path.join(directory, "n.tlb")]),
                                   ("add", ["add", os.path.join(directory, "b.tlb")]),
                                   ("all", ["new", os.path.join(directory, "n.tlb"), "--all-frames"])):
                shutil.copy(library, os.path.join(directory, "b.tlb"))
                code, seconds, peak, line = measure(arguments.tlbtool, [*words, picture, "--cut", window])
                line = line.replace(picture + ": ", "")
                print("%-72s %-10s %6.2f %8d  %d %s" % ("%s (%d)" % (name, len(blob)), command, seconds, peak,
                                                        code, line[:90]))
    finally:
        shutil.rmtree(directory)


if __name__ == "__main__":
    main()
