"""Pictures as everyday tools save them (ImageMagick, gifsicle, palettes
written here) become frames that show them: every frame, decoded by the
reader (a delta frame over frame 1, any other alone) and by export, equals
the picture's own composed RGBA pixel for pixel, or the run said what was
lost in one line a frame and --exact refuses it, leaving LIB as it was."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_tlbtool as tools  # noqa: E402
from pictures import png_bytes  # noqa: E402

W = H = 48
MAGENTA = (255, 0, 255)
HERE = os.path.dirname(os.path.abspath(__file__))


def rgba_frames(path):
    """The picture's frames as ImageMagick composes them, each a list of
    (r, g, b, a) with transparent pixels (alpha below 128, or magenta, the
    transparent colour's mark) as None."""
    data = subprocess.run(["convert", path, "-coalesce", "-depth", "8", "rgba:-"], capture_output=True,
                          check=True).stdout
    step = 4 * W * H
    frames = []
    for k in range(0, len(data), step):
        frame = []
        for i in range(k, k + step, 4):
            r, g, b, a = data[i:i + 4]
            frame.append(None if a < 128 or (r, g, b) == MAGENTA else (r, g, b))
        frames.append(frame)
    return frames


def shown(data, count):
    """Frames as RGBA bytes (shown_frames, or an exported PNG) in the same form."""
    step = 4 * W * H
    frames = []
    for k in range(count):
        frame = []
        for i in range(k * step, (k + 1) * step, 4):
            r, g, b, a = data[i:i + 4]
            frame.append(None if a == 0 else ((r, g, b) if a == 255 else "outside"))
        frames.append(frame)
    return frames


@unittest.skipIf(shutil.which("convert") is None or shutil.which("gifsicle") is None or shutil.which("cc") is None,
                 "needs ImageMagick, gifsicle and a C compiler")
class Faithful(tools.ToolTest):
    @classmethod
    def setUpClass(cls):
        cls.build = tempfile.TemporaryDirectory()
        cls.reader = os.path.join(cls.build.name, "shown_frames")
        subprocess.run(["cc", "-std=c99", "-O1", "-I", tools.SOURCE, "-o", cls.reader,
                        os.path.join(HERE, "faithful", "shown_frames.c")], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.build.cleanup()

    def convert(self, name, *words):
        """convert WORDS NAME, or WORDS alone when the last word names the output already."""
        output = [] if words and words[-1].endswith(self.path(name)) else [self.path(name)]
        subprocess.run(["convert", *words, *output], check=True)
        return self.path(name)

    def flame(self, name, cx, cy, radius, *extra):
        """A red disc with a yellow core on transparent ground, 8 bits, no smoothing."""
        return self.convert(name, "-size", "%dx%d" % (W, H), "xc:none", "+antialias",
                            "-fill", "red", "-draw", "circle %d,%d %d,%d" % (cx, cy, cx, cy - radius),
                            "-fill", "yellow", "-draw", "circle %d,%d %d,%d" % (cx, cy, cx, cy - radius // 2),
                            "-depth", "8", *extra)

    def gifsicle(self, name, disposal, frames):
        with open(self.path(name), "wb") as out:
            subprocess.run(["gifsicle", "--disposal", disposal, "--delay", "10", *frames], stdout=out, check=True)
        return self.path(name)

    def palette_png(self, name, pixels, palette):
        self.write(name, png_bytes(W, H, pixels, palette))
        return self.path(name)

    # [SECTION] The pictures

    def cases(self):
        flames = [self.flame("f1.png", 24, 24, 22), self.flame("f2.png", 24, 24, 12), self.flame("f3.png", 24, 24, 6)]
        moving = [self.flame("m1.png", 16, 16, 12), self.flame("m2.png", 26, 22, 12), self.flame("m3.png", 34, 30, 12)]
        gifs = [self.convert(os.path.basename(f)[:-4] + ".gif", f) for f in flames]
        disc = [0 if (x - 24) ** 2 + (y - 24) ** 2 > 400 else 1 + (x + y) // 12 % 4 for y in range(H) for x in range(W)]
        few = [(200, 30, 30), (30, 200, 30), (30, 30, 200), (220, 220, 20)]
        cases = {
            "palette PNG, magenta at 0": [("new", self.convert("m0.png", flames[0], "-background", "magenta",
                                                                "-alpha", "remove", "PNG8:" + self.path("m0.png")))],
            "palette PNG, magenta at the end": [("new", self.palette_png(
                "end.png", [p - 1 if p else 4 for p in disc], few + [MAGENTA]))],
            "palette PNG, no magenta": [("new", self.convert("opaque.png", flames[0], "-background", "navy",
                                                              "-alpha", "remove", "PNG8:" + self.path("opaque.png")))],
            "palette PNG, tRNS": [("new", self.convert("trns.png", flames[0], "PNG8:" + self.path("trns.png")))],
            "palette PNG, short PLTE": [("new", self.palette_png("short.png", [p % 5 for p in disc],
                                                                  few + [(9, 9, 9)]))],
            "GIF of 2 colours": [("new", self.convert("two.gif", "-size", "%dx%d" % (W, H), "pattern:checkerboard",
                                                       "-colors", "2", self.path("two.gif")))],
            "GIF of 16 colours": [("new", self.convert("sixteen.gif", "-size", "%dx%d" % (W, H),
                                                        "plasma:fractal", "-seed", "3", "+dither", "-colors", "16",
                                                        self.path("sixteen.gif")))],
            "GIF of 256 colours": [("new", self.convert("many.gif", "-size", "%dx%d" % (W, H), "gradient:red-blue",
                                                         "(", "-size", "%dx%d" % (W, H), "gradient:lime-black",
                                                         "-rotate", "90", ")", "-compose", "plus", "-composite",
                                                         "+dither", "-colors", "256", self.path("many.gif")))],
            "other colours onto a library of 2": [("new", flames[0]), ("add", self.convert(
                "blue.png", "-size", "%dx%d" % (W, H), "xc:none", "+antialias", "-fill", "blue",
                "-draw", "circle 24,24 24,8", "-depth", "8"))],
            "shrinking sprite, PNG frames": [("new", flames[0]), ("add", flames[1]), ("add", flames[2])],
            "moving sprite, PNG frames": [("new", moving[0]), ("add", moving[1]), ("add", moving[2])],
            "shrinking sprite, disposal background GIF": [("all", self.gifsicle("bg.gif", "background", gifs))],
            "shrinking sprite, disposal previous GIF": [("all", self.gifsicle("prev.gif", "previous", gifs))],
        }
        return cases

    # [SECTION] Running and comparing

    def run_steps(self, steps, exact):
        """Runs the steps into a.tlb; returns the lines on stderr and, with
        exact, whether a step was refused with LIB as it was."""
        lib = self.path("a.tlb")
        if os.path.exists(lib):
            os.remove(lib)
        lines = []
        for kind, picture in steps:
            words = {"new": ["new", lib, picture], "add": ["add", lib, picture],
                     "all": ["new", lib, picture, "--all-frames"]}[kind] + (["--exact"] if exact else [])
            before = self.read("a.tlb") if os.path.exists(lib) else None
            code, _, err = self.run_tool(*words)
            lines += err.splitlines()
            if exact and code == tools.REFUSED and "--exact" in err:
                after = self.read("a.tlb") if os.path.exists(lib) else None
                self.assertEqual(after, before, words)
                return lines, True
            self.assertEqual(code, 0, (words, err))
        return lines, False

    def pictures_of(self, steps):
        frames = []
        for kind, picture in steps:
            frames += rgba_frames(picture) if kind == "all" else rgba_frames(picture)[:1]
        return frames

    def test_every_frame_shows_its_picture_or_the_loss_is_said_and_refusable(self):
        exact_cases = lossy_cases = 0
        for name, steps in self.cases().items():
            with self.subTest(picture=name):
                lines, _ = self.run_steps(steps, exact=False)
                losses = [line for line in lines if tools.LOSS_LINE.match(line)]
                pictures = self.pictures_of(steps)
                if losses:
                    # one line a frame, and --exact refuses the same run
                    numbers = [line.split(": frame ")[1].split(":")[0] for line in losses]
                    self.assertEqual(len(numbers), len(set(numbers)), lines)
                    _, refused = self.run_steps(steps, exact=True)
                    self.assertTrue(refused, (name, lines))
                    lossy_cases += 1
                    continue
                exact_cases += 1
                lib = self.path("a.tlb")
                self.assertEqual(self.run_tool("check", lib)[0], 0, name)
                out = self.path("shown.rgba")
                subprocess.run([self.reader, lib, out], check=True)
                with open(out, "rb") as file:
                    by_reader = shown(file.read(), len(pictures))
                names, images = self.export(directory="out-" + str(exact_cases))
                self.assertEqual(len(names), len(pictures), name)
                for k, picture in enumerate(pictures):
                    self.assertEqual(by_reader[k], picture, (name, "frame", k + 1, "by the reader"))
                    image = images[k]
                    self.assertEqual(image.trns, b"\x00")
                    exported = [None if p == 0 else image.palette[p] for p in image.pixels]
                    self.assertEqual(exported, picture, (name, "frame", k + 1, "by export"))
        # all but what cannot fit are exact; blue has no place among red and yellow
        self.assertGreaterEqual(exact_cases, 12)
        self.assertGreaterEqual(lossy_cases, 1)

    def test_check_names_the_frame_whose_pixels_lie_outside_the_colours(self):
        # four colours at 252..255, the picture using 253..255; frame 2 is mapped (21), so its last pixel is the file's last byte
        few = [(200, 30, 30), (30, 200, 30), (30, 30, 200), (220, 220, 20), MAGENTA]
        picture = self.palette_png("few.png", [1 + (x + y) % 3 for y in range(H) for x in range(W)], few)
        lib = self.path("a.tlb")
        self.ok("new", lib, picture, "--method", "16")
        self.ok("add", lib, picture, "--method", "21")
        self.assertEqual(self.run_tool("check", lib)[0], 0)
        blob = bytearray(self.read("a.tlb"))
        blob[-1] = 7
        self.write("a.tlb", bytes(blob))
        code, out, _ = self.run_tool("check", lib)
        self.assertEqual((code, out), (1, lib + ": frame 2: 1 pixel uses colours outside the library's colours\n"))
        code, out, _ = self.run_tool("check", "--json", lib)
        self.assertEqual(code, 1)
        self.assertEqual(json.loads(out)["faults"], [{"text": "frame 2: 1 pixel uses colours outside the library's "
                                                      "colours", "fatal": False, "frame": 2}])


if __name__ == "__main__":
    unittest.main()
