"""tlbtool palette, recolour and new --palette: the library's colours written
in every palette format and read back, palette files as other programs write
them, bad palette files refused in one line with LIB untouched, and a
truecolour or palette picture mapped onto a master palette."""
import os
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_tlbtool as tools  # noqa: E402
from pictures import Png, png_bytes, rgb_png_bytes  # noqa: E402

PALETTES = os.path.join(tools.SOURCE, "tests", "data", "palettes")
# the colours of tests/data/palettes (make_palettes.py)
FIXTURE = [(255, 16 * i, 8 * i) for i in range(10)] + [(25 * i, 25 * i, 25 * i) for i in range(10)]
FORMATS = ("gpl", "pal", "hex", "act", "png")


class Palette(tools.ToolTest):
    def test_every_format_reads_back_as_the_library_colours(self):
        lib = self.start()
        for fmt in FORMATS:
            with self.subTest(format=fmt):
                out = self.path("out." + fmt)
                self.ok("palette", self.path("a.tlb"), out)
                # to standard output with --format, byte for byte the file
                done = subprocess.run([tools.TLBTOOL, "palette", self.path("a.tlb"), "-", "--format", fmt],
                                      capture_output=True, env=self.env, timeout=60)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertEqual(done.stdout, self.read("out." + fmt))
                # another library takes them back, its frames untouched
                self.start(pixels=[(p + 3) % 15 for p in tools.base_pixels()])
                other = self.library()
                self.ok("recolour", self.path("a.tlb"), out)
                after = self.library()
                self.assertEqual(after.colours, lib.colours)
                self.assertEqual([after.data(0)], [other.data(0)])
                self.assertEqual(after.record(0), other.record(0))
        self.assertEqual(self.ok("palette", self.path("a.tlb"), "-"), self.read("out.hex").decode())

    def test_the_written_files_are_the_formats_others_read(self):
        self.start()
        colours = tools.PALETTE[:16]
        for fmt in FORMATS:
            self.ok("palette", self.path("a.tlb"), self.path("p." + fmt))
        gpl = self.read("p.gpl").decode().split("\n")
        self.assertEqual(gpl[:4], ["GIMP Palette", "Name: a", "Columns: 16", "#"])
        self.assertEqual(gpl[4], "%3d %3d %3d\tIndex 0" % colours[0])
        self.assertEqual(len(gpl), 4 + 16 + 1)
        self.assertEqual(self.read("p.pal").decode(),
                         "JASC-PAL\r\n0100\r\n16\r\n" + "".join("%d %d %d\r\n" % c for c in colours))
        self.assertEqual(self.read("p.hex").decode(), "".join("%02x%02x%02x\n" % c for c in colours))
        act = self.read("p.act")
        self.assertEqual(len(act), 772)
        self.assertEqual(act[:48], b"".join(bytes(c) for c in colours))
        self.assertEqual(struct.unpack(">HH", act[768:]), (16, 0xFFFF))
        # a strip of 16 x 16 swatches, as ImageMagick sees it
        if tools.shutil.which("convert"):
            size = subprocess.run(["identify", "-format", "%w %h", self.path("p.png")], capture_output=True,
                                  text=True, check=True).stdout
            self.assertEqual(size, "256 16")
            rgb = subprocess.run(["convert", self.path("p.png"), "-depth", "8", "rgb:-"], capture_output=True,
                                 check=True).stdout
            for y in (0, 15):
                self.assertEqual([tuple(rgb[3 * (256 * y + x):3 * (256 * y + x) + 3]) for x in range(0, 256, 16)],
                                 colours)
                self.assertEqual(rgb[3 * 256 * y + 3 * 17:3 * 256 * y + 3 * 18], bytes(colours[1]))

    def test_files_as_other_programs_write_them(self):
        for name in ("gimp-windows.gpl", "jasc.pal", "jasc-cr.pal", "list.hex", "counted.act", "transparent.act",
                     "strip.png"):
            with self.subTest(file=name):
                self.start()
                # the files hold 20 colours; the 16 of the library are taken
                self.ok("recolour", self.path("a.tlb"), os.path.join(PALETTES, name),
                        note="left out")
                self.assertEqual(self.library().colours, FIXTURE[:16])
        # a 768-byte table holds 256 colours: the first 20 and black
        self.start()
        self.ok("recolour", self.path("a.tlb"), os.path.join(PALETTES, "plain.act"), note="left out")
        self.assertEqual(self.library().colours, FIXTURE[:16])

    def test_bad_palette_files_are_refused_in_one_line(self):
        binary = bytes((k * 131 + 7) % 256 for k in range(600))
        cases = [
            ("none.gpl", b"GIMP Palette\nName: none\n#\n", "holds no colours"),
            ("many.gpl", ("GIMP Palette\n" + "1 2 3\n" * 300).encode(), "line 258: more than 256 colours"),
            ("four.gpl", b"GIMP Palette\n1 2 3 a\n1 2 3 4\n", "line 3: four numbers"),
            ("four.pal", b"JASC-PAL\r\n0100\r\n1\r\n1 2 3 4\r\n", "line 4: expects three numbers"),
            ("none.pal", b"JASC-PAL\r\n0100\r\n0\r\n", "line 3: holds no colours"),
            ("many.hex", b"ffffff\n" * 300, "line 257: more than 256 colours"),
            ("binary.gpl", binary, "line 1: not text"),
            ("binary.act", binary, "600 bytes"),
            ("transparent.act", bytes(768) + struct.pack(">HH", 16, 300),
             "says colour 300 is transparent, past its 16 colours"),
            ("four-cr.gpl", b"GIMP Palette\r1 2 3 a\r1 2 3 4\r", "line 3: four numbers"),
            ("binary.png", b"\x89PNG\r\n\x1a\n" + binary, "PNG"),
            ("binary.txt", binary, "not a palette file"),
            ("few.hex", b"000000\n" * 15, "Too few colours for the library (15, the library has 16)"),
        ]
        self.start()
        before = self.read("a.tlb")
        for name, blob, says in cases:
            with self.subTest(file=name):
                self.write(name, blob)
                line = self.refused(self.path(name), "recolour", self.path("a.tlb"), self.path(name), contains=says)
                self.assertLess(len(line), 160)
                self.assertEqual(self.read("a.tlb"), before)
                if name != "few.hex":  # a master palette may hold any number of colours
                    self.refused(self.path(name), "new", self.path("b.tlb"), self.path("base.png"),
                                 "--palette", self.path(name))
        self.refused(self.path("no.gpl"), "recolour", self.path("a.tlb"), self.path("no.gpl"), contains="Can't open (No such file or directory)")
        self.assertEqual(self.read("a.tlb"), before)
        self.assertEqual(self.leftovers(), [])
        self.assertFalse(os.path.exists(self.path("b.tlb")))

    def test_palette_refusals(self):
        self.start()
        self.refused("a.txt", "palette", self.path("a.tlb"), "a.txt", contains="--format", status=tools.USAGE)
        self.refused("--format", "palette", self.path("a.tlb"), "-", "--format", "gimp", status=tools.USAGE)
        self.refused(self.path("a.tlb"), "palette", self.path("a.tlb"), self.path("a.tlb"), "--format", "hex",
                     contains="library itself")
        self.refused(self.path("x/p.gpl"), "palette", self.path("a.tlb"), self.path("x/p.gpl"),
                     contains="Can't create (No such file or directory)")
        # a library without colours (made by hand: new never makes one) has none to write
        frame = struct.pack("<hhhBB", 1, 0, 0, 1, 16) + bytes([1, 2, 3, 4])
        info = struct.pack("<HHHBB", 1, 256, 0, 0, 8)
        size = 20 + 8 + len(info) + len(frame)
        self.write("c.tlb", b"HLIB" + struct.pack("<IHH", size, 2, 0) + b"TILE" + struct.pack("<I", 28) +
                   struct.pack("<II", 36, size) + info + frame)
        self.assertEqual(self.run_tool("check", self.path("c.tlb"))[0], tools.REFUSED)
        self.refused(self.path("c.tlb"), "palette", self.path("c.tlb"), self.path("c.gpl"), contains="no colours")


class MasterPalette(tools.ToolTest):
    def master(self):
        """A master palette of 256 colours: black, then a red ramp, then greys."""
        colours = [(0, 0, 0)] + [(k, 0, 0) for k in range(1, 128)] + [(2 * k, 2 * k, 2 * k) for k in range(128)]
        self.write("master.gpl", ("GIMP Palette\nName: master\n" +
                                  "".join("%d %d %d\tc%d\n" % (c + (k,)) for k, c in enumerate(colours))).encode())
        return colours

    def test_a_truecolour_picture_takes_the_nearest_master_colours(self):
        colours = self.master()
        pixels = [(200, 1, 3), (100, 100, 101), (255, 0, 255), (0, 0, 0, 0), (9, 0, 0), (254, 254, 254)] * 2
        expected = [127, 128 + 50, 0, 0, 9, 128 + 127] * 2
        # (200, 1, 3) is nearest the reddest ramp entry 127; magenta and the transparent pixel are colour 0
        rgba = [p if len(p) == 4 else p + (255,) for p in pixels]
        self.write("art.png", rgb_png_bytes(4, 3, rgba, color_type=6))
        self.ok("new", self.path("a.tlb"), self.path("art.png"), "--palette", self.path("master.gpl"), "--method", "16",
                lossy=True)
        lib = self.library()
        self.assertEqual((lib.palette_start, lib.color_count), (0, 256))
        self.assertEqual(lib.colours, colours)
        names, images = self.export("--raw")
        self.assertEqual(images[0].pixels, bytes(expected))

    def test_a_palette_picture_is_mapped_by_the_colours_it_shows(self):
        self.master()
        palette = [(255, 0, 255), (0, 0, 0), (64, 64, 64), (127, 0, 0)] + [(0, 0, 0)] * 252
        self.write("art.png", png_bytes(4, 1, [0, 1, 2, 3], palette))
        self.ok("new", self.path("a.tlb"), self.path("art.png"), "--palette", self.path("master.gpl"), "--method", "16")
        names, images = self.export("--raw")
        self.assertEqual(images[0].pixels, bytes([0, 0, 128 + 32, 127]))
        # a smaller master palette sits at the top of the hardware colours
        self.write("four.hex", b"000000\nff0000\n00ff00\n0000ff\n")
        self.write("rgb.png", rgb_png_bytes(4, 1, [(250, 10, 0), (0, 0, 200), (1, 1, 1), (0, 240, 20)]))
        self.ok("new", self.path("b.tlb"), self.path("rgb.png"), "--palette", self.path("four.hex"), "--method", "16",
                lossy=True)
        lib = tools.Library(self.read("b.tlb"))
        self.assertEqual((lib.palette_start, lib.color_count), (252, 4))
        self.ok("export", self.path("b.tlb"), self.path("out-b"), "--raw")
        self.assertEqual(Png(self.read("out-b/frame-001.png")).pixels, bytes([253, 255, 252, 254]))

    @unittest.skipIf(tools.shutil.which("convert") is None, "no ImageMagick to make the GIF")
    def test_every_frame_of_an_animated_gif_onto_the_master_palette(self):
        self.master()
        subprocess.run(["convert", "-size", "8x2", "xc:rgb(200,0,0)", "xc:rgb(100,100,100)", "xc:rgb(3,0,0)",
                        self.path("anim.gif")], check=True)
        self.ok("new", self.path("a.tlb"), self.path("anim.gif"), "--palette", self.path("master.gpl"),
                "--all-frames", lossy=True)
        lib = self.library()
        self.assertEqual((lib.entry_count - 1, lib.palette_start, lib.color_count), (3, 0, 256))
        names, images = self.export("--raw")
        self.assertEqual([image.pixels for image in images[:1]], [bytes([127] * 16)])
        # the later frames are delta frames against the base; in place they show their own colours
        names, images = self.export(directory="placed")
        self.assertEqual([image.pixels for image in images], [bytes([c] * 16) for c in (127, 128 + 50, 3)])


if __name__ == "__main__":
    unittest.main()
