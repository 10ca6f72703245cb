"""Makes the reader's test libraries with the built tlbtool:
    python3 tests/data/reader/make_libraries.py BUILD_DIR
Each is a few hundred bytes and together they hold every method, references
made by Copy and by duplicate frames, hot spots and cycle ranges; the frames
that must come out as a given method are checked after each library is made."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
from pictures import Library, png_bytes  # noqa: E402

MAGENTA = (255, 0, 255)
# 15 colours, then magenta: 16 library colours from hardware colour 240.
PALETTE = [(17 * i, 255 - 13 * i, (71 * i) % 256) for i in range(15)] + [MAGENTA] + [(0, 0, 0)] * 240
W, H = 32, 12


def base():
    """Bands 16 pixels wide: runs of 4 in each plane row."""
    return [(x // 16 + y // 3 + (x % 4 == 3)) % 15 for y in range(H) for x in range(W)]


def changed(pixels, spots):
    pixels = list(pixels)
    for x, y, value in spots:
        pixels[y * W + x] = value
    return pixels


def noise(seed):
    """Differs from base() everywhere with no run of equal bytes: stored raw."""
    values, state = [], seed
    for i, b in enumerate(base()):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        value = (b + 1 + (state >> 16) % 13) % 15
        values.append(value)
    return values


class Maker:
    def __init__(self, tlbtool, directory):
        self.tlbtool = tlbtool
        self.directory = directory
        self.pictures = 0

    def picture(self, pixels, width=W, height=H):
        self.pictures += 1
        path = os.path.join(self.directory, "picture-%d.png" % self.pictures)
        with open(path, "wb") as f:
            f.write(png_bytes(width, height, pixels, PALETTE))
        return path

    def run(self, *words):
        subprocess.run([self.tlbtool, *map(str, words)], check=True)


def methods_of(path):
    with open(path, "rb") as f:
        library = Library(f.read())
    return [library.record(i)["method"] for i in range(len(library.frames))]


def make_inplace(maker, path):
    """Base of method 18, then 23, 18 and 16 from the delta encoder, both kinds
    of reference, a mapped frame and frames at other hot spots; three ranges."""
    maker.run("new", path, maker.picture(base()), "--disp", "6,5")
    maker.run("add", path, maker.picture(changed(base(), [(3, 2, 14), (17, 7, 1), (30, 11, 9)])))
    maker.run("add", path, maker.picture([7] * (W * H)))
    maker.run("add", path, maker.picture(noise(5)))
    maker.run("add", path, maker.picture(base()))
    maker.run("add", path, maker.picture(changed(base(), [(3, 2, 14), (17, 7, 1), (30, 11, 9)])))
    maker.run("copy", path, 3)
    blank = [0] * (W * 2)
    maker.run("add", path, maker.picture(blank + [p % 4 for p in base()[: W * 8]] + blank), "--method", "21",
              "--disp", "40,-3")
    maker.run("add", path, maker.picture(changed(base(), [(9, 4, 3), (22, 9, 3)])), "--cut", "8,0,16,12",
              "--disp", "-2,5")
    maker.run("cycle", path, "A", 241, 4, 3, "forwards")
    maker.run("cycle", path, "B", 246, 3, 2, "backwards")
    maker.run("cycle", path, "C", 250, 6, 1, "forwards")
    assert methods_of(path) == [18, 23, 18, 16, 25, 25, 25, 21, 23], methods_of(path)


def make_planar(maker, path):
    """Base of method 16 at palette start 0, so that colour 0 is a library
    colour; a delta frame and a copy of it."""
    maker.run("new", path, maker.picture(base()), "--method", "16", "--palette-start", "0", "--disp", "0,11")
    maker.run("add", path, maker.picture(changed(base(), [(0, 0, 3), (31, 11, 4), (4, 6, 0)])))
    maker.run("copy", path, 2)
    maker.run("cycle", path, "A", 1, 3, 1, "backwards")
    assert methods_of(path) == [16, 23, 25], methods_of(path)


def make_strip(maker, path):
    """Base of method 21: a strip of stand-alone frames, as the editor lays out."""
    maker.run("new", path, maker.picture(base()), "--method", "21", "--disp", "2,2")
    maker.run("add", path, maker.picture(noise(9)), "--method", "21")
    maker.run("add", path, maker.picture(changed(base(), [(5, 2, 2), (26, 10, 2)])))
    maker.run("copy", path, 2)
    maker.run("cycle", path, "A", 243, 2, 5, "forwards")
    assert methods_of(path) == [21, 21, 23, 25], methods_of(path)


def wide(width, height, seed):
    """Sprite-like rows wider than 64 pixels: holes, runs and noise."""
    values, state = [], seed
    for y in range(height):
        for x in range(width):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            if (x // 23 + y) % 4 == 0:
                values.append(0)
            elif x > width * 2 // 3:
                values.append((state >> 16) % 15)
            else:
                values.append((x // 9 + y) % 15)
    return values


def make_wide(maker, path):
    """Frames of 200 pixels (50 quads, past the reader's 16-quad steps) in
    every stored method; a range."""
    width, height = 200, 9
    first = wide(width, height, 3)
    maker.run("new", path, maker.picture(first, width, height), "--method", "16", "--disp", "90,4")
    spots = [(x, y, (x + y) % 15) for y in range(1, height, 3) for x in range(5, width, 31)]
    maker.run("add", path, maker.picture(changed_wide(first, width, spots), width, height))
    maker.run("add", path, maker.picture([(x // 40) % 15 for x in range(width)] * height, width, height))
    maker.run("add", path, maker.picture(wide(width, height, 9), width, height), "--method", "21")
    maker.run("cycle", path, "A", 242, 5, 2, "forwards")
    assert methods_of(path) == [16, 23, 18, 21], methods_of(path)


def changed_wide(pixels, width, spots):
    pixels = list(pixels)
    for x, y, value in spots:
        pixels[y * width + x] = value
    return pixels


def make_empty(maker, path):
    """No frames at all, as Cut leaves a library of one frame."""
    maker.run("new", path, maker.picture(base()))
    maker.run("cut", path)
    assert methods_of(path) == [], methods_of(path)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "..", "build-release")
    maker_dir = tempfile.mkdtemp(prefix="morvek-reader-data-")
    maker = Maker(os.path.join(build, "tools", "tlbtool"), maker_dir)
    for name, make in (("inplace", make_inplace), ("planar", make_planar), ("strip", make_strip),
                       ("empty", make_empty), ("wide", make_wide)):
        path = os.path.join(HERE, name + ".tlb")
        if os.path.exists(path):
            os.unlink(path)
        make(maker, path)
        print(path, os.path.getsize(path), "bytes")
    for name in os.listdir(maker_dir):
        os.unlink(os.path.join(maker_dir, name))
    os.rmdir(maker_dir)


if __name__ == "__main__":
    main()
