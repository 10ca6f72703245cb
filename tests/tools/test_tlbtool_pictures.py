"""tlbtool with pictures as today's pixel editors save them: truecolour, RGBA
and grey PNGs for new (their own colours, in order of first appearance) and
for add (mapped onto the library's colours), checked against the source's
pixels and against a nearest-colour search written here."""
import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_tlbtool as tools  # noqa: E402
from pictures import rgb_png_bytes  # noqa: E402

MAGENTA = (255, 0, 255)
W, H = 24, 8


def sprite(kind_alpha=True):
    """A sprite of 20 colours on a transparent background (None): rows from the
    top, each left to right, so colours first appear in a known order."""
    colours = [(13 * k % 256, 255 - 11 * k, 40 + 9 * k) for k in range(20)]
    pixels = []
    for y in range(H):
        for x in range(W):
            inside = 3 <= x < 21 and 1 <= y < 7
            pixels.append(colours[(x + 3 * y) % 20] if inside or not kind_alpha else None)
    return pixels


def greys(kind_alpha=True):
    return [None if p is None else (p[0], p[0], p[0]) for p in sprite(kind_alpha)]


def samples(pixels, channels, depth, transparent, low=0x3C):
    """Each pixel as the samples of its kind; None as the kind's transparent form."""
    result = []
    for p in pixels:
        if p is None:
            result.append(transparent)
            continue
        s = p[:1] if channels in (1, 2) else p
        if depth == 16:
            s = tuple(v << 8 | low for v in s)
        if channels in (2, 4):
            s = s + ((0xFFFF if depth == 16 else 255),)
        result.append(s)
    return result


# (name, colour type, bit depth, pixels, transparent samples, tRNS)
KINDS = [
    ("rgb", 2, 8, sprite(False), None, None),
    ("rgba", 6, 8, sprite(), (9, 9, 9, 0), None),
    ("rgba with alpha 100", 6, 8, sprite(), (200, 1, 1, 100), None),
    ("rgb 16", 2, 16, sprite(False), None, None),
    ("rgb with a tRNS colour", 2, 8, sprite(), (7, 8, 9), (7, 8, 9)),
    ("grey 8", 0, 8, greys(False), None, None),
    ("grey 16 with a tRNS level", 0, 16, greys(), (0x0707,), (0x0707,)),
    ("grey with alpha", 4, 8, greys(), (1, 20), None),
]


def picture_bytes(kind):
    name, colour_type, depth, pixels, transparent, trns = kind
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour_type]
    return rgb_png_bytes(W, H, samples(pixels, channels, depth, transparent), colour_type, depth, trns)


def first_appearance(pixels):
    order = []
    for p in pixels:
        if p is not None and p != MAGENTA and p not in order:
            order.append(p)
    return order


class TruecolourNew(tools.ToolTest):
    def test_frame_1_shows_the_source_pixel_for_pixel(self):
        for kind in KINDS:
            name, _, _, pixels, _, _ = kind
            with self.subTest(picture=name):
                self.write("pic.png", picture_bytes(kind))
                self.ok("new", self.path("a.tlb"), self.path("pic.png"), "--method", "16")
                colours = first_appearance(pixels)
                n = len(colours) + len(colours) % 2
                lib = self.library()
                self.assertEqual((lib.palette_start, lib.color_count), (256 - n, n))
                _, images = self.export(directory="out-" + name)
                image = images[0]
                self.assertEqual((image.width, image.height), (W, H))
                for i, p in enumerate(pixels):
                    index = image.pixels[i]
                    if p is None:
                        self.assertEqual(index, 0, i)  # transparent lands on 0
                    else:
                        self.assertEqual(image.palette[index], p, i)

    def test_the_sample_pictures(self):
        samples_dir = os.path.join(tools.SOURCE, "tests", "data", "samples")
        if not os.path.exists(os.path.join(samples_dir, "grey.png")) or tools.shutil.which("convert") is None:
            self.skipTest("no sample pictures or no independent decoder")
        for name, expected in (("grey.png", 40), ("sprite-rgba.png", None)):
            with self.subTest(picture=name):
                path = os.path.join(samples_dir, name)
                self.ok("new", self.path("a.tlb"), path, "--method", "16")
                _, images = self.export(directory="out-" + name)
                image = images[0]
                # 16-bit samples keep their high byte (an 8-bit one v reads as v * 257)
                wide = tools.subprocess.run(["convert", path, "-depth", "16", "-endian", "MSB", "rgba:-"], capture_output=True,
                                            check=True).stdout
                rgba = wide[0::2]
                width = len(rgba) // 4 // image.height
                seen = []
                for y in range(image.height):
                    for x in range(image.width):
                        at = 4 * (y * width + x)
                        source = tuple(rgba[at:at + 3])
                        index = image.pixels[y * image.width + x]
                        if rgba[at + 3] < 128:
                            self.assertEqual(index, 0, (x, y))
                        else:
                            self.assertEqual(image.palette[index], source, (x, y))
                            if source not in seen:
                                seen.append(source)
                if expected is not None:
                    self.assertEqual(len(seen), expected)
                    self.assertEqual(self.library().color_count, expected)

    def test_refused_pictures_leave_the_library_alone(self):
        self.write("many.png", rgb_png_bytes(16, 16, [(i, 255 - i, 7) for i in range(256)]))
        self.write("a.tlb", b"old contents")
        self.refused(self.path("many.png"), "new", self.path("a.tlb"), self.path("many.png"),
                     contains="Too many colours (256, at most 240)")
        self.assertEqual(self.read("a.tlb"), b"old contents")
        # magenta at entry 0 leaves no colours by index: read by its colours, never a library of none
        palette = [MAGENTA] + [(i, i, i) for i in range(1, 256)]
        self.write("m0.png", tools.png_bytes(16, 8, [1 + i % 5 for i in range(128)], palette))
        self.ok("new", self.path("b.tlb"), self.path("m0.png"), note="read by its colours instead, 6 colours")
        self.assertEqual((self.library("b.tlb").palette_start, self.library("b.tlb").color_count), (250, 6))
        # one that shows no colour at all is refused
        self.write("clear.png", tools.png_bytes(16, 8, [0] * 128, palette))
        before = self.read("b.tlb")
        self.refused(self.path("clear.png"), "new", self.path("b.tlb"), self.path("clear.png"),
                     contains="shows no colours")
        self.assertEqual(self.read("b.tlb"), before)
        self.assertEqual(self.leftovers(), [])


class TruecolourAdd(tools.ToolTest):
    def library_of(self, colours):
        """A 24 x 8 library whose base frame is blank, with these colours."""
        n = len(colours) + len(colours) % 2
        palette = colours + [MAGENTA] * (256 - len(colours))
        self.write("base.png", tools.png_bytes(W, H, [n] * (W * H), palette))
        self.ok("new", self.path("a.tlb"), self.path("base.png"))
        return 256 - n

    def test_colours_map_to_the_nearest_library_colour(self):
        rng = random.Random(5)
        colours = [tuple(rng.randrange(256) for _ in range(3)) for _ in range(37)]
        colours[20] = colours[7]  # twins: the lower index wins
        start = self.library_of(colours)
        wanted = [tuple(rng.randrange(256) for _ in range(3)) for _ in range(W * H)]
        for i in range(0, W * H, 9):
            wanted[i] = colours[i % 37]  # exact matches
        self.write("add.png", rgb_png_bytes(W, H, wanted))
        self.ok("add", self.path("a.tlb"), self.path("add.png"), lossy=True)
        _, images = self.export()
        frame = images[1]
        for i, want in enumerate(wanted):
            distances = [sum((a - b) ** 2 for a, b in zip(c, want)) for c in colours]
            nearest = distances.index(min(distances))
            self.assertEqual(frame.pixels[i], start + nearest, i)

    def test_transparent_pixels_stay_transparent_over_the_base(self):
        colours = first_appearance(sprite())
        palette = colours + [MAGENTA] + [(0, 0, 0)] * (255 - len(colours))
        base = [(x * 3 + y * 5 + (x * y) % 7) % len(colours) for y in range(H) for x in range(W)]
        self.write("base.png", tools.png_bytes(W, H, base, palette))
        self.ok("new", self.path("a.tlb"), self.path("base.png"))
        # the base again with a transparent hole and a few changed pixels
        added = []
        for y in range(H):
            for x in range(W):
                here = colours[base[y * W + x]]
                if 4 <= x < 12 and 2 <= y < 6:
                    added.append(None)
                elif (x + y) % 9 == 0:
                    added.append(colours[(base[y * W + x] + 5) % len(colours)])
                else:
                    added.append(here)
        self.write("add.png", picture_bytes(("rgba", 6, 8, added, (0, 0, 0, 0), None)))
        self.ok("add", self.path("a.tlb"), self.path("add.png"))
        # a delta frame would show the base through the hole
        self.assertIn(self.library().record(1)["method"], (16, 18))
        _, images = self.export()
        frame = images[1]
        for i, p in enumerate(added):
            if p is None:
                self.assertEqual(frame.pixels[i], 0, i)
            else:
                self.assertEqual(frame.palette[frame.pixels[i]], p, i)

    def test_a_sheet_skips_its_transparent_cells(self):
        colours = first_appearance(sprite())
        self.library_of(colours)
        # two cells of 12 x 8: the left holds part of the sprite, the right is transparent
        sheet = [p if x < 12 else None for p, x in zip(sprite(), [i % W for i in range(W * H)])]
        self.write("sheet.png", picture_bytes(("rgba", 6, 8, sheet, (0, 0, 0, 0), None)))
        self.ok("add", self.path("a.tlb"), self.path("sheet.png"), "--grid", "12,8", "--skip-empty")
        self.assertEqual(self.library().entry_count - 1, 2)


def library_bytes(lib, frames):
    """lib's header, info and colours with other frames: (record tuple, data) each."""
    head = 20 + 4 * (len(frames) + 1)
    colours = b"".join(bytes(c) for c in lib.colours)
    offsets = [head + 8 + len(colours)]
    for record, data in frames:
        offsets.append(offsets[-1] + 8 + len(data))
    blob = tools.struct.pack("<4sIHH4sI", b"HLIB", offsets[-1], len(frames) + 1, 0, b"TILE", head)
    blob += tools.struct.pack("<%dI" % len(offsets), *offsets)
    blob += tools.struct.pack("<HHHBB", 1, lib.palette_start, lib.color_count, 0, 24) + colours
    for record, data in frames:
        blob += tools.struct.pack("<hhhBB", *record) + data
    return blob


class Messages(tools.ToolTest):
    def test_refusals_say_what_is_wrong(self):
        lib = self.start()
        # frame 1 a reference to itself shows no picture: there is no base to take a window size from
        stored = lib.frames[0]
        self.write("ref.tlb", library_bytes(lib, [((0, 0, 0, 0, 25), bytes([1, 1, 0, 0, 0, 0])), stored]))
        self.ok("info", self.path("ref.tlb"))
        before = self.read("ref.tlb")
        base = self.picture("base.png", 16, 8, tools.base_pixels())
        self.refused(self.path("ref.tlb"), "add", self.path("ref.tlb"), base,
                     contains="frame 1 shows no picture of its own")
        self.assertEqual(self.read("ref.tlb"), before)
        # with a window given, it adds
        self.ok("add", self.path("ref.tlb"), base, "--cut", "0,0,16,8")

        thin = self.picture("thin.png", 1, 8, [3] * 8)
        self.refused(thin, "new", self.path("b.tlb"), thin, contains="Picture narrower than 4 pixels (1 pixels wide)")
        self.refused(thin, "add", self.path("a.tlb"), thin, contains="Picture narrower than 4 pixels")
        self.refused(base, "add", self.path("a.tlb"), base, "--cut", "14,0,8,8",
                     contains="Cut window narrower than 4 pixels")
        self.refused(base, "add", self.path("a.tlb"), base, "--cut", "0,0,0,8", contains="Cut window is empty")
        self.refused("--grid", "add", self.path("a.tlb"), base, "--grid", "2147483644,1",
                     contains="each from 1 to 32767", status=tools.USAGE)


if __name__ == "__main__":
    unittest.main()
