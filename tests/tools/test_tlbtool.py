"""tlbtool end to end: builds libraries from small PNG and PCX pictures made
here, reads the files back field by field, checks, exports and compares
bytes, and checks every refusal's message, exit status and untouched files."""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import Library, Png, pcx_bytes, plane_order, png_bytes, rgb_png_bytes  # noqa: E402

BUILD = os.environ.get("MORVEK_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-tools"))
SOURCE = os.environ.get("MORVEK_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
TLBTOOL = os.path.join(BUILD, "tools", "tlbtool")


def sanitized(program=TLBTOOL):
    """True when program runs under AddressSanitizer, whose own runtime adds tens of MiB to every run."""
    return b"libasan" in subprocess.run(["ldd", program], capture_output=True).stdout


MAGENTA = (255, 0, 255)
# 15 colours, magenta at entry 15: 16 library colours from hardware colour 240.
PALETTE = [(16 * i, 255 - 16 * i, (37 * i) % 256) for i in range(15)] + [MAGENTA] + \
          [(i, i, i) for i in range(16, 256)]
START = 240
REFUSED, USAGE = 1, 2  # exit statuses: refused or a fault found; a bad command line
LOSS_LINE = re.compile(r"^tlbtool: .+: frame \d+: (\d+ pixels do|1 pixel does) not show the picture: \d+ ")


def listing(number, quad_width, height, x_disp, y_disp, method):
    return "%d w%2d h%3d x%2d y%2d m%d" % (number, quad_width, height, x_disp, y_disp, method)


def base_pixels(width=16, height=8):
    return [(x * 3 + y * 5 + (x * y) % 7) % 15 for y in range(height) for x in range(width)]


def shifted(pixels):
    return bytes((p + START) % 256 for p in pixels)


def window(pixels, width, x, y, w, h):
    return [pixels[(y + r) * width + x + c] for r in range(h) for c in range(w)]


class ToolTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.root = self.directory.name
        # a home of its own for every run of the test, beside the directory whose files it checks
        self.home = tempfile.TemporaryDirectory(prefix="morvek-home-")
        self.env = dict(os.environ, HOME=os.path.join(self.home.name, "home"),
                        XDG_STATE_HOME=os.path.join(self.home.name, "state"))
        os.mkdir(self.env["HOME"])
        os.mkdir(self.env["XDG_STATE_HOME"])

    def tearDown(self):
        self.directory.cleanup()
        self.home.cleanup()

    def path(self, name):
        return os.path.join(self.root, name)

    def run_tool(self, *words):
        done = subprocess.run([TLBTOOL, *words], capture_output=True, text=True, timeout=60, env=self.env)
        return done.returncode, done.stdout, done.stderr

    def ok(self, *words, note=None, lossy=False):
        """Runs a command that must succeed: exit 0 and nothing on stderr, or
        with note the one line 'tlbtool: PICTURE: note: ...' that holds it;
        lossy: one line or more 'tlbtool: PICTURE: frame N: K pixels do not
        show the picture...' (and notes)."""
        code, out, err = self.run_tool(*words)
        if lossy:
            self.assertEqual(code, 0, (words, err))
            lines = err.splitlines()
            self.assertTrue(any(LOSS_LINE.match(line) for line in lines), (words, err))
            for line in lines:
                self.assertRegex(line, LOSS_LINE.pattern + "|^tlbtool: [^:]+: note: ", words)
        elif note is None:
            self.assertEqual((code, err), (0, ""), words)
        else:
            self.assertEqual(code, 0, (words, err))
            self.assertEqual(len(err.splitlines()), 1, (words, err))
            self.assertRegex(err, r"^tlbtool: [^:]+: note: ", words)
            self.assertIn(note, err, words)
        return out

    def refused(self, file, *words, contains="", status=REFUSED):
        """Runs a command that must fail: exit status (1, or 2 for a bad command line), one line
        'tlbtool: FILE: reason'."""
        code, out, err = self.run_tool(*words)
        self.assertEqual(code, status, (words, out, err))
        lines = err.splitlines()
        self.assertEqual(len(lines), 1, (words, err))
        self.assertTrue(lines[0].startswith("tlbtool: %s: " % file), (words, lines[0]))
        self.assertGreater(len(lines[0]), len("tlbtool: %s: " % file))
        self.assertIn(contains, lines[0])
        return lines[0]

    def picture(self, name, width, height, pixels, kind="png", **extra):
        blob = png_bytes(width, height, pixels, PALETTE, **extra) if kind == "png" else \
            pcx_bytes(width, height, pixels, PALETTE, **extra)
        with open(self.path(name), "wb") as file:
            file.write(blob)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as file:
            return file.read()

    def library(self, name="a.tlb"):
        return Library(self.read(name))

    def write(self, name, blob):
        with open(self.path(name), "wb") as file:
            file.write(blob)

    def start(self, *options, pixels=None, lossy=False):
        """new a.tlb from a 16 x 8 base picture."""
        base = self.picture("base.png", 16, 8, pixels or base_pixels())
        self.ok("new", self.path("a.tlb"), base, *options, lossy=lossy)
        return self.library()

    def leftovers(self):
        return sorted(name for name in os.listdir(self.root) if ".tlb" in name and not name.endswith(".tlb"))

    def export(self, *options, directory="out"):
        self.ok("export", self.path("a.tlb"), self.path(directory), *options)
        names = sorted(os.listdir(self.path(directory)))
        return names, [Png(self.read(os.path.join(directory, name))) for name in names]

    def assert_layout(self, lib, blob):
        n = lib.entry_count - 1
        self.assertEqual((lib.tag2, lib.info_offset), (b"TILE", 20 + 4 * (n + 1)))
        self.assertEqual(lib.offsets[0], 28 + 4 * (n + 1) + 3 * lib.color_count + 4 * len(lib.ranges))
        for i in range(n):
            self.assertEqual(lib.offsets[i + 1] - lib.offsets[i], 8 + len(lib.data(i)))
        self.assertEqual(lib.offsets[-1], lib.file_size)
        self.assertEqual(lib.file_size, len(blob))
        self.assertEqual(lib.frame_kind, 8 if n == 1 else 24)


# [SECTION] new

class NewTest(ToolTest):
    def test_defaults_take_the_whole_picture_and_the_computed_palette_start(self):
        pixels = base_pixels()
        lib = self.start(pixels=pixels)
        self.assert_layout(lib, self.read("a.tlb"))
        self.assertEqual((lib.tag, lib.reserved, lib.entry_count), (b"HLIB", 0, 2))
        self.assertEqual((lib.content_flags, lib.palette_start, lib.color_count, lib.range_count),
                         (1, START, 16, 0))
        self.assertEqual(lib.offsets[0], 28 + 8 + 48)
        self.assertEqual(lib.colours, PALETTE[:16])
        record = lib.record(0)
        self.assertEqual((record["height"], record["quad_width"], record["x_disp"], record["y_disp"]),
                         (8, 4, 0, 0))
        self.assertIn(record["method"], (16, 18))
        names, images = self.export("--raw")
        self.assertEqual(names, ["frame-001.png"])
        self.assertEqual((images[0].width, images[0].height), (16, 8))
        self.assertEqual(images[0].pixels, shifted(pixels))

    def test_options_set_window_hot_spot_palette_start_and_method(self):
        pixels = base_pixels(18, 9)
        base = self.picture("base.pcx", 18, 9, pixels, kind="pcx")
        self.ok("new", self.path("a.tlb"), base, "--cut", "4,2,8,4", "--disp", "3,2",
                "--palette-start", "100", "--method", "16")
        lib = self.library()
        self.assertEqual((lib.palette_start, lib.color_count), (100, 16))
        self.assertEqual(lib.record(0), dict(height=4, y_disp=2, x_disp=3, quad_width=2, method=16))
        cut = window(pixels, 18, 4, 2, 8, 4)
        self.assertEqual(lib.data(0), plane_order(8, 4, bytes(p + 100 for p in cut)))

    def test_every_kind_of_picture_gives_its_indexes(self):
        cases = [("png8", 8, {}), ("png4", 4, {}), ("png2", 2, {}), ("png1", 1, {}),
                 ("pcx", 8, dict(xmin=30, ymin=7)), ("pcx-odd", 8, {})]
        for name, depth, extra in cases:
            with self.subTest(picture=name):
                width = 13 if name == "pcx-odd" else 12
                # entries before the magenta at 15, which keep their indexes
                pixels = [(x * 7 + y * 3) % min(1 << depth, 15) for y in range(5) for x in range(width)]
                if name.startswith("png"):
                    blob = png_bytes(width, 5, pixels, PALETTE[:1 << depth], bit_depth=depth)
                else:
                    blob = pcx_bytes(width, 5, pixels, PALETTE, **extra)
                self.write(name, blob)
                self.ok("new", self.path("a.tlb"), self.path(name), "--palette-start", "16", "--method", "16",
                        note="13 pixels wide" if width == 13 else None)
                lib = self.library()
                self.assertEqual(lib.record(0), dict(height=5, y_disp=0, x_disp=0, quad_width=3, method=16))
                self.assertEqual(lib.data(0), plane_order(12, 5, bytes(p + 16 for p in window(pixels, width, 0, 0, 12, 5))))

    def test_sample_pictures_match_an_independent_decoder(self):
        samples = os.path.join(SOURCE, "tests", "data", "samples")
        if not os.path.exists(os.path.join(samples, "plasma-8bit.png")) or shutil.which("convert") is None:
            self.skipTest("no sample pictures or no independent decoder")
        for name in ("plasma-8bit.png", "plasma-interlaced.png", "checker-1bit.png", "stripes-4bit.png",
                     "plasma.pcx", "plasma-oddwidth.pcx", "plasma.gif"):
            with self.subTest(picture=name):
                path = os.path.join(samples, name)
                # 97 and 50 pixels wide: the last columns are left out, and tlbtool says so
                left_out = {"plasma-oddwidth.pcx": "last 1 column is left out",
                            "stripes-4bit.png": "last 2 columns are left out"}.get(name)
                self.ok("new", self.path("a.tlb"), path, "--method", "16", "--palette-start", "0", note=left_out)
                names, images = self.export(directory="out-" + name)
                image = images[0]
                rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                                     check=True, env=self.env).stdout
                width = len(rgb) // 3 // image.height
                self.assertEqual(width & ~3, image.width)
                for y in range(image.height):
                    for x in range(image.width):
                        at = 3 * (y * width + x)
                        colour = image.palette[image.pixels[y * image.width + x]]
                        if colour != tuple(rgb[at:at + 3]):
                            self.fail("%s: pixel %d,%d is %s, not %s" % (name, x, y, colour, tuple(rgb[at:at + 3])))
        for name, reason in (("truecolour.png", "Too many colours (2552, at most 240)"),
                             ("README.md", "Unsupported format")):
            path = os.path.join(samples, name)
            self.refused(path, "new", self.path("b.tlb"), path, contains=reason)
        self.assertFalse(os.path.exists(self.path("b.tlb")))

    def test_a_window_past_the_edges_is_cut_to_fit(self):
        lib = self.start("--cut", "8,2,100,100", "--method", "16")
        self.assertEqual((lib.record(0)["quad_width"], lib.record(0)["height"]), (2, 6))
        self.assertEqual(lib.data(0), plane_order(8, 6, shifted(window(base_pixels(), 16, 8, 2, 8, 6))))

    def test_mapped_base_drops_blank_rows_and_stores_low_colours_as_255(self):
        pixels = [0] * 16 + base_pixels(16, 3)
        # colour 0 and transparency are lost to 255, which a line says
        lib = self.start("--method", "21", "--palette-start", "0", pixels=pixels + [0] * 64, lossy=True)
        # one blank row above, four below
        self.assertEqual(lib.record(0), dict(height=3, y_disp=-1, x_disp=0, quad_width=4, method=21))
        expected = bytes(255 if p <= 0 else p for p in base_pixels(16, 3))
        self.assertEqual(lib.data(0), plane_order(16, 3, expected))

    def test_refusals_name_the_file_and_leave_the_library_alone(self):
        self.write("a.tlb", b"old contents")
        gif = self.path("p.gif")
        self.write("p.gif", b"GIF89a" + bytes(40))
        self.write("rgb.png", rgb_png_bytes(16, 16, [(i, 255 - i, 7) for i in range(256)]))
        base = self.picture("base.png", 16, 8, base_pixels())
        cases = [
            (gif, ["new", self.path("a.tlb"), gif], "Damaged GIF picture (0 x 0 pixels)"),
            (self.path("rgb.png"), ["new", self.path("a.tlb"), self.path("rgb.png")], "Too many colours (256, at most 240)"),
            (self.path("none.png"), ["new", self.path("a.tlb"), self.path("none.png")], ""),
            (base, ["new", self.path("a.tlb"), base, "--cut", "16,0,4,4"], ""),
            (base, ["new", self.path("a.tlb"), base, "--cut", "-4,0,4,4"], ""),
            (base, ["new", self.path("a.tlb"), base, "--palette-start", "250"], ""),
            ("--method", ["new", self.path("a.tlb"), base, "--method", "23"], "16, 18 or 21", USAGE),
            ("--cut", ["new", self.path("a.tlb"), base, "--cut", "1,2,3"], "X,Y,W,H", USAGE),
            ("--grid", ["new", self.path("a.tlb"), base, "--grid", "4,4"], "unknown option", USAGE),
            ("new", ["new", self.path("a.tlb")], "arguments", USAGE),
        ]
        for file, words, contains, *status in cases:
            with self.subTest(words=words[3:]):
                self.refused(file, *words, contains=contains, status=status[0] if status else REFUSED)
                self.assertEqual(self.read("a.tlb"), b"old contents")
        self.assertEqual(self.leftovers(), [])

    def test_saving_where_no_file_can_be_created_fails_cleanly(self):
        base = self.picture("base.png", 16, 8, base_pixels())
        target = self.path("missing-dir/a.tlb")
        self.refused(target, "new", target, base)
        self.assertFalse(os.path.exists(os.path.dirname(target)))


# [SECTION] add

def changed_block(pixels, width, x, y, w, h, value):
    result = list(pixels)
    for r in range(h):
        for c in range(w):
            result[(y + r) * width + x + c] = value
    return result


class AddTest(ToolTest):
    def test_frames_are_trimmed_against_the_base_and_duplicates_become_references(self):
        pixels = base_pixels()
        self.start(pixels=pixels)
        second = changed_block(pixels, 16, 5, 3, 2, 2, 14)
        self.picture("second.png", 16, 8, second)
        for name in ("second.png", "base.png", "second.png"):
            self.ok("add", self.path("a.tlb"), self.path(name))
        blob = self.read("a.tlb")
        lib = Library(blob)
        self.assert_layout(lib, blob)
        self.assertEqual(lib.entry_count, 5)
        # columns 5..6 differ: trimmed to columns 4..7, rows 3..4
        record = lib.record(1)
        self.assertEqual((record["quad_width"], record["height"], record["x_disp"], record["y_disp"]),
                         (1, 2, -4, -3))
        self.assertIn(record["method"], (16, 18, 23))
        self.assertEqual(lib.record(2), dict(height=0, y_disp=0, x_disp=0, quad_width=0, method=25))
        self.assertEqual(lib.data(2), struct.pack("<Hhh", 257, 0, 0))
        self.assertEqual(lib.data(3), struct.pack("<Hhh", 258, 0, 0))
        frames = self.ok("info", self.path("a.tlb")).split("frames:\n")[1].splitlines()
        method0 = lib.record(0)["method"]
        self.assertEqual(frames, [listing(1, 4, 8, 0, 0, method0), listing(2, 1, 2, -4, -3, record["method"]),
                                  "3 uses 1 w 4 h  8", "4 uses 2 w 1 h  2"])
        names, images = self.export()
        self.assertEqual(names, ["frame-%03d.png" % i for i in range(1, 5)])
        for image, expected in zip(images, (pixels, second, pixels, second)):
            self.assertEqual((image.width, image.height, image.trns), (16, 8, b"\x00"))
            self.assertEqual(image.pixels, shifted(expected))

    def test_cut_and_hot_spot_options_place_the_frame(self):
        pixels = base_pixels()
        self.start("--disp", "4,2", pixels=pixels)
        # a 12 x 6 picture drawn with its hot spot at (4, 2): over base columns 4.., rows 2..
        small = [14] * 72
        self.picture("small.png", 12, 6, small)
        self.ok("add", self.path("a.tlb"), self.path("small.png"), "--cut", "0,0,8,6", "--disp", "0,0")
        names, images = self.export()
        expected = changed_block(pixels, 16, 4, 2, 8, 6, 14)
        self.assertEqual(images[1].pixels, shifted(expected))
        names, raw = self.export("--raw", directory="raw")
        self.assertEqual(raw[1].trns, b"\x00")
        self.assertEqual(raw[1].pixels.count(START + 14), len(raw[1].pixels) - raw[1].pixels.count(0))

    def test_a_sprite_sheet_adds_one_frame_per_whole_cell(self):
        pixels = base_pixels(8, 4)
        self.picture("base.png", 8, 4, pixels)
        # 27 x 8: three whole 8 x 4 cells across (3 columns left over), two rows;
        # an odd width gives the PCX a pad byte at the end of every row
        sheet = [0] * (27 * 8)
        cells = []
        for index in range(6):
            column, row = index % 3, index // 3
            if index == 4:
                cell = [0] * 32
            elif index == 2:
                cell = pixels
            else:
                cell = [(index * 7 + k) % 15 + 1 for k in range(32)]
            for r in range(4):
                for c in range(8):
                    sheet[(row * 4 + r) * 27 + column * 8 + c] = cell[r * 8 + c]
            cells.append(cell)
        for c in range(24, 27):
            sheet[c] = 9
        sheet_path = self.picture("sheet.pcx", 27, 8, sheet, kind="pcx")
        for options, kept in ((["--skip-empty"], [0, 1, 2, 3, 5]), ([], [0, 1, 2, 3, 4, 5])):
            with self.subTest(options=options):
                self.ok("new", self.path("a.tlb"), self.path("base.png"))
                self.ok("add", self.path("a.tlb"), sheet_path, "--grid", "8,4", *options)
                lib = self.library()
                self.assertEqual(lib.entry_count - 1, 1 + len(kept))
                self.assertEqual(lib.data(3), struct.pack("<Hhh", 257, 0, 0))
                names, images = self.export(directory="out" + str(len(kept)))
                for image, index in zip(images[1:], kept):
                    self.assertEqual((image.width, image.height), (8, 4))
                    # a cell of colour 0 is drawn as colour 240 over the base
                    self.assertEqual(image.pixels, shifted(cells[index]))

    def test_sheet_refusals(self):
        self.start()
        before = self.read("a.tlb")
        empty = self.picture("empty.png", 32, 8, [0] * 256)
        tiny = self.picture("tiny.png", 8, 2, [1] * 16)
        cases = [
            ("--grid", ["--grid", "6,4"], "multiple of 4", USAGE),
            ("--grid", ["--grid", "0,4"], "", USAGE),
            (empty, ["--grid", "16,8", "--skip-empty"], "empty", REFUSED),
            ("--skip-empty", ["--skip-empty"], "--grid", USAGE),
            ("--grid", ["--grid", "8,8", "--cut", "0,0,8,8"], "--cut", USAGE),
        ]
        for file, options, contains, status in cases:
            with self.subTest(options=options):
                self.refused(file, "add", self.path("a.tlb"), empty, *options, contains=contains, status=status)
        self.refused(tiny, "add", self.path("a.tlb"), tiny, "--grid", "16,8", contains="cell")
        self.assertEqual(self.read("a.tlb"), before)

    def test_a_full_library_refuses_more_frames_and_keeps_the_file(self):
        base = self.picture("base.png", 8, 2, [1] * 16)
        sheet99 = self.picture("s99.png", 8, 198, [(k // 16) % 15 for k in range(8 * 198)])
        sheet100 = self.picture("s100.png", 8, 200, [(k // 16) % 15 for k in range(8 * 200)])
        self.ok("new", self.path("a.tlb"), base)
        self.ok("add", self.path("a.tlb"), sheet99, "--grid", "8,2")
        self.assertEqual(self.library().entry_count, 101)
        full = self.read("a.tlb")
        self.refused(self.path("a.tlb"), "copy", self.path("a.tlb"), "1")
        self.refused(self.path("a.tlb"), "add", self.path("a.tlb"), base)
        self.assertEqual(self.read("a.tlb"), full)
        self.ok("new", self.path("a.tlb"), base)
        one = self.read("a.tlb")
        self.refused(self.path("a.tlb"), "add", self.path("a.tlb"), sheet100, "--grid", "8,2")
        self.assertEqual(self.read("a.tlb"), one)

    def test_add_refusals(self):
        self.start()
        before = self.read("a.tlb")
        self.write("bad.tlb", b"x" * 40)
        gif = self.path("p.gif")
        self.write("p.gif", b"GIF89a" + bytes(40))
        base = self.path("base.png")
        wide = self.picture("wide.png", 1028, 1, [1] * 1028)
        cases = [
            (self.path("bad.tlb"), ["add", self.path("bad.tlb"), base], "not a tile"),
            (self.path("no.tlb"), ["add", self.path("no.tlb"), base], ""),
            (gif, ["add", self.path("a.tlb"), gif], "Damaged GIF picture (0 x 0 pixels)"),
            (base, ["add", self.path("a.tlb"), base, "--cut", "0,8,16,8"], ""),
            (wide, ["add", self.path("a.tlb"), wide, "--cut", "0,0,1024,1"], "1020"),
            ("--method", ["add", self.path("a.tlb"), base, "--method", "18"], "23 or 21", USAGE),
            ("--palette-start", ["add", self.path("a.tlb"), base, "--palette-start", "3"], "unknown option", USAGE),
        ]
        for file, words, contains, *status in cases:
            with self.subTest(words=words):
                self.refused(file, *words, contains=contains, status=status[0] if status else REFUSED)
        self.assertEqual(self.read("a.tlb"), before)
        self.assertEqual(self.read("bad.tlb"), b"x" * 40)
        self.assertFalse(os.path.exists(self.path("no.tlb")))
        self.assertEqual(self.leftovers(), [])


# [SECTION] copy, cut, cycle

class EditTest(ToolTest):
    def test_copy_appends_a_reference_with_the_base_hot_spot(self):
        pixels = base_pixels()
        self.start("--disp", "2,1", pixels=pixels)
        self.picture("second.png", 16, 8, changed_block(pixels, 16, 0, 0, 4, 1, 14))
        self.ok("add", self.path("a.tlb"), self.path("second.png"))
        two = self.read("a.tlb")
        self.ok("copy", self.path("a.tlb"), "2")
        self.ok("copy", self.path("a.tlb"), "3")
        lib = self.library()
        self.assertEqual(lib.data(2), struct.pack("<Hhh", 258, 1, 2))
        # a copy of a reference refers to what that one shows
        self.assertEqual(lib.data(3), struct.pack("<Hhh", 258, 1, 2))
        self.assertEqual(lib.record(3), dict(height=0, y_disp=0, x_disp=0, quad_width=0, method=25))
        frames = self.ok("info", self.path("a.tlb")).split("frames:\n")[1].splitlines()
        shown = lib.record(1)
        self.assertEqual(frames[2:], ["%d uses 2 w%2d h%3d" % (number, shown["quad_width"], shown["height"])
                                      for number in (3, 4)])
        for number in ("0", "5", "-1"):
            with self.subTest(number=number):
                before = self.read("a.tlb")
                self.refused(self.path("a.tlb"), "copy", self.path("a.tlb"), number, contains="no frame " + number)
                self.assertEqual(self.read("a.tlb"), before)
        self.refused("x", "copy", self.path("a.tlb"), "x", status=USAGE)
        self.ok("cut", self.path("a.tlb"))
        three = self.read("a.tlb")
        self.ok("cut", self.path("a.tlb"))
        self.assertEqual(self.read("a.tlb"), two)
        self.assertNotEqual(three, two)

    def test_cut_down_to_an_empty_library(self):
        self.start()
        self.ok("cut", self.path("a.tlb"))
        blob = self.read("a.tlb")
        lib = Library(blob)
        self.assert_layout(lib, blob)
        self.assertEqual((lib.entry_count, len(blob), lib.frame_kind), (1, 24 + 8 + 48, 24))
        self.assertTrue(self.ok("info", self.path("a.tlb")).endswith("frames:\n"))
        self.ok("check", self.path("a.tlb"))
        self.refused(self.path("a.tlb"), "cut", self.path("a.tlb"))
        self.refused(self.path("a.tlb"), "copy", self.path("a.tlb"), "1", contains="no frame 1")
        self.refused(self.path("a.tlb"), "add", self.path("a.tlb"), self.path("base.png"))
        self.assertEqual(self.read("a.tlb"), blob)

    def test_cycle_ranges_are_set_packed_and_switched_off(self):
        self.start()
        # a range is added under the first free letter; any other is refused, naming those that exist
        self.refused(self.path("a.tlb"), "cycle", self.path("a.tlb"), "c", "242", "4", "3",
                     contains="no range C: the library has no ranges; A adds a range")
        self.ok("cycle", self.path("a.tlb"), "a", "242", "4", "3", "backwards")
        blob = self.read("a.tlb")
        lib = Library(blob)
        self.assert_layout(lib, blob)
        self.assertEqual((lib.content_flags, lib.range_count, lib.ranges), (3, 1, [(1, 3, 242, 4)]))
        self.ok("cycle", self.path("a.tlb"), "B", "250", "2", "1")
        self.assertEqual(self.library().ranges, [(1, 3, 242, 4), (0, 1, 250, 2)])
        text = self.ok("info", self.path("a.tlb"))
        self.assertIn("cycle ranges:\n  A: first 242 length 4 period 3 backwards\n"
                      "  B: first 250 length 2 period 1 forwards\n", text)
        self.ok("cycle", self.path("a.tlb"), "A", "off")
        lib = self.library()
        self.assertEqual((lib.content_flags, lib.ranges), (3, [(0, 1, 250, 2)]))
        self.ok("cycle", self.path("a.tlb"), "a", "off")
        blob = self.read("a.tlb")
        lib = Library(blob)
        self.assert_layout(lib, blob)
        self.assertEqual((lib.content_flags, lib.range_count, lib.ranges), (1, 0, []))

    def test_cycle_refusals(self):
        self.start()
        before = self.read("a.tlb")
        lib = self.path("a.tlb")
        cases = [
            (lib, ["A", "200", "4", "3"], "", REFUSED),
            (lib, ["A", "254", "4", "3"], "", REFUSED),
            ("0", ["A", "250", "0", "3"], "LENGTH", USAGE),
            ("0", ["A", "250", "2", "0"], "PERIOD", USAGE),
            ("M", ["M", "250", "2", "1"], "A to L", USAGE),
            ("sideways", ["A", "250", "2", "1", "sideways"], "forwards or backwards", USAGE),
            ("cycle", ["A", "250", "2"], "", USAGE),
            ("cycle", ["A"], "", USAGE),
        ]
        for file, words, contains, status in cases:
            with self.subTest(words=words):
                self.refused(file, "cycle", lib, *words, contains=contains, status=status)
        self.assertEqual(self.read("a.tlb"), before)

    def test_a_read_header_template_carries_through_and_new_starts_afresh(self):
        self.start()
        blob = bytearray(self.read("a.tlb"))
        blob[0:4] = b"ABCD"
        blob[10:12] = struct.pack("<H", 0x1234)
        self.write("a.tlb", bytes(blob))
        self.assertIn('file tag: "ABCD"\n', self.ok("info", self.path("a.tlb")))
        self.ok("copy", self.path("a.tlb"), "1")
        lib = self.library()
        self.assertEqual((lib.tag, lib.reserved, lib.entry_count), (b"ABCD", 0x1234, 3))
        self.ok("cut", self.path("a.tlb"))
        self.assertEqual(self.read("a.tlb"), bytes(blob))
        self.ok("new", self.path("a.tlb"), self.path("base.png"))
        lib = self.library()
        self.assertEqual((lib.tag, lib.reserved), (b"HLIB", 0))


# [SECTION] info, check, export

class InspectTest(ToolTest):
    def test_info_lists_fields_colours_and_frames(self):
        self.start("--disp", "3,5")
        text = self.ok("info", self.path("a.tlb"))
        lib = self.library()
        fields = dict(line.split(": ", 1) for line in text.split("colours:\n")[0].splitlines())
        self.assertEqual(fields["file tag"], '"HLIB"')
        self.assertEqual(fields["library tag"], '"TILE"')
        self.assertEqual(int(fields["file size"]), len(self.read("a.tlb")))
        for key, value in (("entry count", 2), ("reserved", 0), ("info offset", 28), ("content flags", 1),
                           ("palette start", 240), ("colour count", 16), ("range count", 0),
                           ("frame kind", 8), ("frame count", 1)):
            self.assertEqual(int(fields[key]), value, key)
        colours = text.split("colours:\n")[1].split("cycle ranges:\n")[0].splitlines()
        self.assertEqual(colours, ["  %3d: %3d %3d %3d" % (START + k, *PALETTE[k]) for k in range(16)])
        self.assertTrue(text.endswith("cycle ranges:\nframes:\n%s\n" %
                                      listing(1, 4, 8, 3, 5, lib.record(0)["method"])))

    def damaged(self):
        """A sound three-frame library: base, a planar frame, a reference to frame 2."""
        pixels = base_pixels()
        self.start(pixels=pixels)
        self.picture("other.png", 16, 8, [(p + 7) % 15 for p in pixels])
        self.ok("add", self.path("a.tlb"), self.path("other.png"))
        self.ok("copy", self.path("a.tlb"), "2")
        self.ok("check", self.path("a.tlb"))
        return bytearray(self.read("a.tlb"))

    def test_check_lists_each_fault_and_exits_1(self):
        good = self.damaged()
        lib = Library(bytes(good))
        first, second, third = lib.offsets[0], lib.offsets[1], lib.offsets[2]

        def patched(offset, data):
            blob = bytearray(good)
            blob[offset:offset + len(data)] = data
            return bytes(blob)

        cases = {
            "bad tag": patched(12, b"TILF"),
            "offsets out of order": patched(24, struct.pack("<I", first - 4)),
            "offset past the end": bytes(good[:-3]),
            "too many frames": patched(8, struct.pack("<H", 102)),
            "too many colours": patched(lib.info_offset + 4, struct.pack("<H", 300)),
            "too many ranges": patched(lib.info_offset, struct.pack("<HHHB", 3, 240, 16, 13)),
            "reference to a missing frame": patched(third + 8, struct.pack("<H", 256 + 9)),
            "data not the record's size": patched(second, struct.pack("<h", lib.record(1)["height"] + 1)),
        }
        for name, blob in cases.items():
            with self.subTest(fault=name):
                self.write("bad.tlb", blob)
                code, out, err = self.run_tool("check", self.path("bad.tlb"))
                self.assertEqual((code, err), (1, ""), out)
                lines = out.splitlines()
                self.assertGreaterEqual(len(lines), 1)
                for line in lines:
                    self.assertTrue(line.startswith(self.path("bad.tlb") + ": "), line)
                # the editor's Reuse refuses the same file: so do add and info
                self.refused(self.path("bad.tlb"), "info", self.path("bad.tlb"))
                self.assertEqual(self.read("bad.tlb"), blob)
        two = bytearray(cases["reference to a missing frame"])
        two[second:second + 2] = struct.pack("<h", lib.record(1)["height"] + 1)
        self.write("two.tlb", bytes(two))
        code, out, _ = self.run_tool("check", self.path("two.tlb"))
        self.assertEqual(code, 1)
        self.assertEqual(len(out.splitlines()), 2, out)
        self.refused(self.path("none.tlb"), "check", self.path("none.tlb"))

    def test_export_writes_library_colours_at_hardware_indexes(self):
        self.start()
        self.picture("second.png", 16, 8, changed_block(base_pixels(), 16, 8, 4, 8, 4, 3))
        self.ok("add", self.path("a.tlb"), self.path("second.png"))
        for options in ([], ["--raw"]):
            with self.subTest(options=options):
                names, images = self.export(*options, directory="out" + "".join(options))
                self.assertEqual(names, ["frame-001.png", "frame-002.png"])
                for image in images:
                    self.assertEqual(len(image.palette), 256)
                    self.assertEqual(image.palette[START:], PALETTE[:16])
                    self.assertEqual(image.palette[:START], [(0, 0, 0)] * START)
                    self.assertEqual(image.trns, b"\x00")
                sizes = [(image.width, image.height) for image in images]
                self.assertEqual(sizes, [(16, 8), (8 if options else 16, 4 if options else 8)])
        self.write("file", b"")
        self.refused(self.path("file"), "export", self.path("a.tlb"), self.path("file"))
        self.refused(self.path("none.tlb"), "export", self.path("none.tlb"), self.path("o"))
        self.assertFalse(os.path.exists(self.path("o")))


# [SECTION] files in the way

class FileTest(ToolTest):
    def test_a_library_that_is_the_picture_is_refused(self):
        base = self.picture("base.png", 16, 8, base_pixels())
        os.symlink("base.png", self.path("link.tlb"))
        picture = self.read("base.png")
        for library in (base, self.path("link.tlb")):
            with self.subTest(library=library):
                self.refused(library, "new", library, base, contains="picture")
                self.assertEqual(self.read("base.png"), picture)
                self.assertTrue(os.path.islink(self.path("link.tlb")))

    def test_saving_through_links_updates_the_linked_file(self):
        self.start()
        os.mkdir(self.path("sub"))
        os.symlink("a.tlb", self.path("link.tlb"))
        os.symlink("../link.tlb", self.path("sub/chain.tlb"))
        frames = 1
        for library in (self.path("link.tlb"), self.path("sub/chain.tlb")):
            with self.subTest(library=library):
                self.ok("copy", library, "1")
                frames += 1
                self.assertEqual(self.library().entry_count, frames + 1)
                self.assertTrue(os.path.islink(library))
        os.symlink("made.tlb", self.path("dangling.tlb"))
        self.ok("new", self.path("dangling.tlb"), self.path("base.png"))
        self.assertTrue(os.path.islink(self.path("dangling.tlb")))
        self.assertEqual(self.library("made.tlb").entry_count, 2)
        self.assertEqual(self.leftovers(), [])

    def test_a_write_protected_library_is_left_alone(self):
        self.start()
        self.picture("second.png", 16, 8, changed_block(base_pixels(), 16, 0, 0, 4, 2, 3))
        before = self.read("a.tlb")
        os.chmod(self.path("a.tlb"), 0o444)
        library = self.path("a.tlb")
        for words in (["copy", library, "1"], ["cut", library], ["add", library, self.path("second.png")],
                      ["cycle", library, "A", "240", "4", "1"], ["new", library, self.path("base.png")]):
            with self.subTest(words=words[0]):
                self.refused(library, *words, contains="write-protected")
                self.assertEqual(self.read("a.tlb"), before)
        self.assertEqual(self.leftovers(), [])

    def test_an_interrupted_save_leaves_no_stray_file(self):
        strace = shutil.which("strace")
        if not strace:
            self.skipTest("strace is not installed")
        self.start()
        library = self.path("a.tlb")
        out = self.path("out")
        # the signal arrives while the new file is being completed: the library is saved, and the export (which
        # writes its frames as one) stops with nothing written
        cases = [
            (["copy", library, "1"], "fsync", self.root, ["a.tlb", "base.png"]),
            (["export", library, out], "fchmod", out, []),
        ]
        for words, call, directory, names in cases:
            with self.subTest(words=words[0]):
                done = subprocess.run([strace, "-f", "-o", os.devnull, "-e", "trace=" + call, "-e",
                                       "inject=%s:signal=TERM" % call, TLBTOOL, *words],
                                      capture_output=True, timeout=60, env=self.env)
                if b"ptrace" in done.stderr:
                    self.skipTest("ptrace is not allowed here")
                self.assertNotEqual(done.returncode, 0)
                self.assertEqual(sorted(os.listdir(directory)), names)
        self.assertEqual(self.library().entry_count, 3)
        self.assertFalse(os.path.exists(self.path("out/frame-001.png")))


class HelpTest(ToolTest):
    def test_every_command_has_help(self):
        commands = ("new", "add", "copy", "cut", "cycle", "info", "check", "export", "gif", "thumbnail")
        for command in commands:
            with self.subTest(command=command):
                out = self.ok(command, "--help")
                self.assertTrue(out.startswith("usage: tlbtool " + command + " "), out)
        overview = self.ok("--help")
        for command in commands:
            self.assertIn("\n  " + command + " ", overview)
        self.assertIn("--version", overview)
        self.assertRegex(self.ok("--version"), r"^tlbtool [0-9]+\.[0-9]+\.[0-9]+\n$")
        code, out, err = self.run_tool()
        self.assertEqual((code, out, len(err.splitlines())), (USAGE, "", 1))
        self.refused("frobnicate", "frobnicate", "x", status=USAGE)


if __name__ == "__main__":
    if not os.path.exists(TLBTOOL):
        sys.exit("tlbtool not built: " + TLBTOOL)
    unittest.main()
