"""tlbtool's frame commands (delete, move, insert, replace) and a library as
sources (unpack, build) run as a user runs them: every frame exported as it
is to show, LIB left as it was on every refusal with one line saying why,
the sources valid by their schema, rebuilt byte for byte, and a picture
replaced in library.json building what replace makes."""
import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_tlbtool as tools  # noqa: E402
from pictures import Png  # noqa: E402

REFUSED, USAGE = tools.REFUSED, tools.USAGE
SCHEMA = os.path.join(tools.SOURCE, "docs", "library.schema.json")


def changed(pixels, x, y, w, h, seed):
    """The 16 x 8 picture with a block turned to other colours."""
    out = list(pixels)
    for row in range(y, y + h):
        for column in range(x, x + w):
            out[row * 16 + column] = 1 + (out[row * 16 + column] + seed) % 14
    return out


def validate(document, schema):
    """Checks document against the JSON schema, with this Python's jsonschema or the system's."""
    try:
        import jsonschema
    except ImportError:
        done = subprocess.run(["/usr/bin/python3", "-c", "import json, sys, jsonschema; "
                               "jsonschema.validate(json.loads(sys.argv[1]), json.loads(sys.argv[2]))",
                               json.dumps(document), json.dumps(schema)], capture_output=True, text=True)
        if done.returncode != 0:
            raise AssertionError(done.stderr)
        return
    jsonschema.Draft202012Validator.check_schema(schema)
    jsonschema.validate(document, schema, cls=jsonschema.Draft202012Validator)


class FiveFrames(tools.ToolTest):
    """a.tlb: a base with a hot spot, three changed frames, a copy of frame 3; range A."""
    def setUp(self):
        super().setUp()
        self.pixels = [1 + (p % 14) for p in tools.base_pixels()]
        self.start("--disp", "2,3", pixels=self.pixels)
        for k, block in enumerate([(0, 0, 4, 2), (8, 4, 4, 4), (4, 2, 8, 2)], start=1):
            self.picture("f%d.png" % k, 16, 8, changed(self.pixels, *block, k))
            self.ok("add", self.path("a.tlb"), self.path("f%d.png" % k))
        self.ok("copy", self.path("a.tlb"), "3")
        self.ok("cycle", self.path("a.tlb"), "A", "240", "4", "2")

    def exported(self):
        names, images = self.export(directory="out-%d" % len(os.listdir(self.root)))
        return [image.pixels for image in images]


class Frames(FiveFrames):
    def test_each_command_leaves_every_frame_showing_its_picture(self):
        frames = self.exported()
        self.picture("new.png", 16, 8, changed(self.pixels, 0, 4, 16, 4, 9))
        new = tools.shifted(changed(self.pixels, 0, 4, 16, 4, 9))
        steps = [
            (["delete", "2"], lambda f: f[:1] + f[2:]),
            (["move", "1", "4"], lambda f: f[1:4] + f[:1]),
            (["insert", "2", self.path("new.png")], lambda f: f[:1] + [new] + f[1:]),
            # the copy, now frame 4, shows frame 1: a replace of that changes both
            (["replace", "1", self.path("new.png")], lambda f: [new, f[1], f[2], new, f[4]]),
            (["move", "5", "1"], lambda f: f[4:] + f[:4]),
            (["delete", "1"], lambda f: f[1:]),
        ]
        for words, expected in steps:
            with self.subTest(words=words):
                self.ok(words[0], self.path("a.tlb"), *words[1:])
                frames = expected(frames)
                self.assertEqual(self.exported(), frames)
                self.ok("check", self.path("a.tlb"))
                self.assertEqual(self.library().ranges, [(0, 2, 240, 4)])

    def test_refusals_name_the_reason_and_leave_the_library(self):
        self.picture("new.png", 16, 8, self.pixels)
        lib, new = self.path("a.tlb"), self.path("new.png")
        before = self.read("a.tlb")
        cases = [
            ("delete", ["0"], lib, "no frame 0 (frames are 1 to 5)", REFUSED),
            ("delete", ["6"], lib, "no frame 6 (frames are 1 to 5)", REFUSED),
            ("move", ["1", "6"], lib, "no frame 6", REFUSED),
            ("move", ["7", "1"], lib, "no frame 7", REFUSED),
            ("insert", ["7", new], lib, "no frame 7 to insert before (frames are 1 to 5; 6 adds at the end)",
             REFUSED),
            ("replace", ["6", new], lib, "no frame 6", REFUSED),
            ("replace", ["2", self.path("gone.png")], self.path("gone.png"), "Can't open", REFUSED),
            ("insert", ["1", new, "--method", "21"], lib,
             "Frame 1 of a library played in place must be stored whole, method 16 or 18; this one would have 21",
             REFUSED),
            ("insert", ["2", new, "--method", "16"], "--method", "a frame after frame 1 takes 23 or 21", USAGE),
            ("replace", ["1", new, "--method", "23"], "--method", "frame 1 takes 16, 18 or 21", USAGE),
            ("insert", ["2", new, "--cut", "20,0,8,8"], new, "Cut window outside the picture", REFUSED),
            ("delete", ["x"], "x", "N must be a frame number", USAGE),
            ("move", ["1"], "move", "wrong number of arguments", USAGE),
            ("insert", ["2", new, "--grid", "4,4"], "--grid", "unknown option", USAGE),
        ]
        for command, words, file, contains, status in cases:
            with self.subTest(command=command, words=words):
                self.refused(file, command, lib, *words, contains=contains, status=status)
                self.assertEqual(self.read("a.tlb"), before)

    def test_help_describes_each_command(self):
        overview = self.ok("--help")
        for command, usage in [("delete", "delete LIB N"), ("move", "move LIB N M"),
                               ("insert", "insert LIB N PICTURE"), ("replace", "replace LIB N PICTURE"),
                               ("unpack", "unpack LIB DIR"), ("build", "build DIR/library.json OUT.tlb")]:
            with self.subTest(command=command):
                self.assertIn("  " + usage, overview)
                self.assertTrue(self.ok(command, "--help").startswith("usage: tlbtool " + usage))

    def test_an_unknown_command_suggests_the_nearest(self):
        for word, nearest in [("nwe", "new"), ("delte", "delete"), ("unpak", "unpack"), ("Move", "move"),
                              ("xyzzy", None)]:
            with self.subTest(word=word):
                line = self.refused(word, word, self.path("a.tlb"), status=USAGE)
                if nearest:
                    self.assertEqual(line, "tlbtool: %s: unknown command (did you mean %s? tlbtool --help "
                                           "lists them)" % (word, nearest))
                else:
                    self.assertEqual(line, "tlbtool: %s: unknown command (tlbtool --help lists them)" % word)

    def test_cycle_names_the_letters_that_exist(self):
        lib = self.path("a.tlb")
        before = self.read("a.tlb")
        self.refused(lib, "cycle", lib, "C", "244", "2", "1", contains="no range C: the library has range A; "
                                                                        "B adds a range")
        self.refused(lib, "cycle", lib, "B", "off", contains="no range B to switch off: the library has range A")
        self.assertEqual(self.read("a.tlb"), before)
        self.ok("cycle", lib, "B", "244", "2", "1")
        self.refused(lib, "cycle", lib, "D", "off",
                     contains="no range D to switch off: the library has ranges A and B")
        self.assertIn("cycle ranges:\n  A: first 240 length 4 period 2 forwards\n"
                      "  B: first 244 length 2 period 1 forwards\n", self.ok("info", lib))

    def test_info_gives_a_reference_the_size_it_shows(self):
        text = self.ok("info", self.path("a.tlb"))
        shown = self.library().record(2)
        self.assertIn("\n5 uses 3 w%2d h%3d\n" % (shown["quad_width"], shown["height"]), text)
        data = json.loads(self.ok("info", self.path("a.tlb"), "--json"))
        reference = data["frames"][4]
        self.assertEqual((reference["uses"], reference["width"], reference["height"], reference["listing"]),
                         (3, 4 * shown["quad_width"], shown["height"],
                          "5 uses 3 w%2d h%3d" % (shown["quad_width"], shown["height"])))


class Sources(FiveFrames):
    def test_unpack_then_build_is_the_same_library(self):
        # after the frame commands too
        self.ok("move", self.path("a.tlb"), "5", "2")
        self.ok("delete", self.path("a.tlb"), "4")
        self.ok("unpack", self.path("a.tlb"), self.path("src"))
        names = sorted(os.listdir(self.path("src")))
        self.assertEqual(names, ["frame-%03d.png" % n for n in range(1, 5)] + ["library.json"])
        with open(self.path("src/library.json")) as file:
            text = file.read()
        document = json.loads(text)
        with open(SCHEMA) as file:
            validate(document, json.load(file))
        # a frame a line, keys sorted
        self.assertEqual(len([line for line in text.splitlines() if line.startswith('    {"')]),
                         len(document["frames"]) + len(document["cycle_ranges"]))
        self.assertEqual(json.dumps(document, sort_keys=True), json.dumps(json.loads(text), sort_keys=True))
        # index 0 marked transparent in a difference frame's picture alone, which shows the base there
        methods = set()
        for frame in document["frames"]:
            if frame.get("picture"):
                picture = Png(self.read(os.path.join("src", frame["picture"])))
                self.assertEqual(picture.trns, b"\x00" if frame["method"] == 23 else None, frame)
                self.assertEqual((picture.width, picture.height), (frame["width"], frame["height"]))
                methods.add(frame["method"])
        self.assertIn(23, methods)
        self.ok("build", self.path("src/library.json"), self.path("b.tlb"))
        self.assertEqual(self.read("b.tlb"), self.read("a.tlb"))
        # unpacked again into the same directory: the same text, and the picture of a frame gone is gone
        self.ok("cut", self.path("a.tlb"))
        self.ok("unpack", self.path("a.tlb"), self.path("src"))
        self.assertEqual(sorted(os.listdir(self.path("src"))), ["frame-%03d.png" % n for n in range(1, 4)] +
                         ["library.json"])
        self.ok("build", self.path("src/library.json"), self.path("b.tlb"))
        self.assertEqual(self.read("b.tlb"), self.read("a.tlb"))

    def test_a_picture_replaced_in_library_json_builds_what_replace_makes(self):
        self.ok("unpack", self.path("a.tlb"), self.path("src"))
        art = changed(self.pixels, 2, 2, 10, 5, 4)
        self.picture("src/walk.png", 16, 8, art)
        with open(self.path("src/library.json")) as file:
            text = file.read()
        with open(self.path("src/library.json"), "w") as file:
            file.write(text.replace('"picture": "frame-003.png"', '"picture": "walk.png"'))
        self.ok("build", self.path("src/library.json"), self.path("built.tlb"))
        self.picture("walk.png", 16, 8, art)
        self.ok("replace", self.path("a.tlb"), "3", self.path("walk.png"))
        self.assertEqual(self.read("built.tlb"), self.read("a.tlb"))

    def test_build_refuses_unsound_sources_and_leaves_out_as_it_was(self):
        self.ok("unpack", self.path("a.tlb"), self.path("src"))
        with open(self.path("src/library.json")) as file:
            good = file.read()
        self.write("out.tlb", b"kept")
        json_path = self.path("src/library.json")
        cases = [
            (good[:40], json_path, "not JSON"),
            (good.replace('"version": 1', '"version": 7'), json_path, '"version" must be 1'),
            (good.replace('"picture": "frame-002.png"', '"picture": "gone.png"'), self.path("src/gone.png"),
             "Can't open"),
            (good.replace('"number": 2,', '"number": 4,'), json_path, "numbered 1, 2, 3"),
        ]
        for text, file, contains in cases:
            with self.subTest(contains=contains):
                with open(json_path, "w") as out:
                    out.write(text)
                self.refused(file, "build", json_path, self.path("out.tlb"), contains=contains)
                self.assertEqual(self.read("out.tlb"), b"kept")
        self.refused("build", "build", json_path, status=USAGE, contains="wrong number of arguments")


if __name__ == "__main__":
    unittest.main()
