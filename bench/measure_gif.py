#!/usr/bin/env python3
"""What tlbtool gif costs on a busy library: wall time, peak memory and the
size of the GIF it writes.

The library: 10 frames of W x H pixels of rings drawn with 30 colours, and
two cycle ranges (10 colours at period 1, 12 backwards at period 3), so that
every event changes the whole picture. It is built in a scratch directory
with the tlbtool measured, then

    tlbtool gif a.tlb g.gif --seconds S --scale N

runs under /usr/bin/time -v.

    bench/measure_gif.py --tlbtool build-dev/tools/tlbtool
    bench/measure_gif.py --tlbtool OTHER/tools/tlbtool --size 112x84 --seconds 600 --scale 8
"""
import argparse
import math
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
from pictures import png_bytes  # noqa: E402

MAGENTA = (255, 0, 255)
PALETTE = [(int(127 + 120 * math.sin(i / 3)), int(127 + 120 * math.sin(i / 3 + 2)),
            int(127 + 120 * math.sin(i / 3 + 4))) for i in range(30)] + [MAGENTA] + [(0, 0, 0)] * 225
START = 226  # the 30 colours' first hardware colour


def rings(width, height, shift):
    return [(int(math.hypot(x - width / 2 - 2 * shift, y - height / 2)) // 2 + shift) % 30
            for y in range(height) for x in range(width)]


def build_library(tlbtool, directory, width, height):
    for frame in range(10):
        with open(os.path.join(directory, "f%d.png" % frame), "wb") as file:
            file.write(png_bytes(width, height, rings(width, height, frame), PALETTE))
    run = lambda *words: subprocess.run([tlbtool, *words], cwd=directory, check=True)  # noqa: E731
    run("new", "a.tlb", "f0.png")
    for frame in range(1, 10):
        run("add", "a.tlb", "f%d.png" % frame)
    run("cycle", "a.tlb", "A", str(START), "10", "1")
    run("cycle", "a.tlb", "B", str(START + 14), "12", "3", "backwards")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tlbtool", default="build-dev/tools/tlbtool")
    parser.add_argument("--size", default="64x48", help="frame size, W x H (W a multiple of 4)")
    parser.add_argument("--seconds", default="600")
    parser.add_argument("--scale", default="8")
    arguments = parser.parse_args()
    tlbtool = os.path.abspath(arguments.tlbtool)
    width, height = map(int, arguments.size.split("x"))
    with tempfile.TemporaryDirectory(prefix="morvek-gif-") as directory:
        build_library(tlbtool, directory, width, height)
        done = subprocess.run(["/usr/bin/time", "-v", tlbtool, "gif", "a.tlb", "g.gif", "--seconds",
                               arguments.seconds, "--scale", arguments.scale], cwd=directory,
                              capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(done.stderr)
        wall = re.search(r"Elapsed \(wall clock\) time.*: (\S+)", done.stderr).group(1)
        peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr).group(1))
        size = os.path.getsize(os.path.join(directory, "g.gif"))
        print("gif %s --seconds %s --scale %s: %s wall, peak %.1f MB, GIF %.1f MB" %
              (arguments.size, arguments.seconds, arguments.scale, wall, peak / 1024, size / 1e6))


if __name__ == "__main__":
    main()
