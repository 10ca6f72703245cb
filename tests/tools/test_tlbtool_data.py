"""tlbtool's data out: info --json and check --json read by Python's json
with the same fields as the text, export --sheet's PNG read by ImageMagick
with cells equal to the exported frames and a layout JSON as sprite-sheet
importers read it, and export removing the frame files a longer library left."""
import json
import os
import shutil
import struct
import subprocess
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_tlbtool as tools  # noqa: E402
from pictures import _chunk as tools_chunk  # noqa: E402


class Data(tools.ToolTest):
    def frames(self, count=5):
        """A library of count frames: the base, changed frames, a reference; a cycle range."""
        pixels = tools.base_pixels()
        self.start("--disp", "3,5", pixels=pixels)
        for k in range(1, count - 1):
            self.picture("f%d.png" % k, 16, 8, [(p + k) % 15 for p in pixels])
            self.ok("add", self.path("a.tlb"), self.path("f%d.png" % k), "--cut", "0,0,12,6", "--disp", "1,2")
        self.ok("copy", self.path("a.tlb"), "2")
        self.ok("cycle", self.path("a.tlb"), "A", str(tools.START), "4", "3", "backwards")

    def test_info_json_holds_every_field_info_prints(self):
        self.frames()
        text = self.ok("info", self.path("a.tlb"))
        data = json.loads(self.ok("info", self.path("a.tlb"), "--json"))
        header = dict(line.split(": ", 1) for line in text.split("colours:\n")[0].splitlines())
        self.assertEqual(data["library"], header["library"])
        for key in ("file tag", "library tag"):
            self.assertEqual('"%s"' % data[key.replace(" ", "_")], header[key])
        for key in ("file size", "entry count", "reserved", "info offset", "content flags", "palette start",
                    "colour count", "range count", "frame kind", "frame count"):
            self.assertEqual(data[key.replace(" ", "_")], int(header[key]), key)
        colours = text.split("colours:\n")[1].split("cycle ranges:\n")[0].splitlines()
        self.assertEqual(["  %3d: %3d %3d %3d" % (c["index"], c["red"], c["green"], c["blue"])
                          for c in data["colours"]], colours)
        self.assertEqual(data["cycle_ranges"], [{"letter": "A", "first": tools.START, "length": 4, "period": 3,
                                                 "direction": "backwards", "rotated": True}])
        listing = text.split("frames:\n")[1].splitlines()
        self.assertEqual([frame["listing"] for frame in data["frames"]], listing)
        lib = self.library()
        for index, frame in enumerate(data["frames"]):
            self.assertEqual(frame["number"], index + 1)
            record = lib.record(index)
            self.assertEqual(frame["method"], record["method"])
            if record["method"] == 25:
                self.assertEqual(frame["uses"], 2)
                # the size of what it shows
                shown = lib.record(1)
                self.assertEqual((frame["quad_width"], frame["width"], frame["height"]),
                                 (shown["quad_width"], 4 * shown["quad_width"], shown["height"]))
                self.assertFalse(frame["listing"].endswith(" "))
                continue
            self.assertEqual((frame["quad_width"], frame["height"], frame["x_disp"], frame["y_disp"]),
                             (record["quad_width"], record["height"], record["x_disp"], record["y_disp"]))
            self.assertEqual(frame["width"], 4 * record["quad_width"])

    def test_check_json_lists_the_faults(self):
        self.frames(3)
        self.assertEqual(json.loads(self.ok("check", self.path("a.tlb"), "--json")),
                         {"library": self.path("a.tlb"), "sound": True, "faults": []})
        blob = bytearray(self.read("a.tlb"))
        blob[8:10] = struct.pack("<H", 102)
        self.write("bad.tlb", bytes(blob))
        code, out, err = self.run_tool("check", self.path("bad.tlb"), "--json")
        self.assertEqual((code, err), (1, ""))
        data = json.loads(out)
        self.assertFalse(data["sound"])
        _, text, _ = self.run_tool("check", self.path("bad.tlb"))
        self.assertEqual([self.path("bad.tlb") + ": " + fault["text"] for fault in data["faults"]],
                         text.splitlines())
        self.assertTrue(all(isinstance(fault["fatal"], bool) for fault in data["faults"]))
        self.refused(self.path("none.tlb"), "check", self.path("none.tlb"), "--json")
        self.refused("--json", "export", self.path("a.tlb"), self.path("d"), "--json", status=tools.USAGE)

    @unittest.skipIf(shutil.which("convert") is None, "no ImageMagick to read the sheet")
    def test_sheet_cells_are_the_exported_frames(self):
        self.frames()
        for options in ([], ["--raw"]):
            with self.subTest(options=options):
                directory = "sheet" + "".join(options)
                names, images = self.export(*options, directory="frames" + "".join(options))
                self.ok("export", self.path("a.tlb"), self.path(directory), "--sheet", *options)
                self.assertEqual(sorted(os.listdir(self.path(directory))), ["sheet.json", "sheet.png"])
                layout = json.loads(self.read(os.path.join(directory, "sheet.json")))
                sheet = self.path(os.path.join(directory, "sheet.png"))
                width, height = map(int, subprocess.run(["identify", "-format", "%w %h", sheet],
                                                        capture_output=True, text=True, check=True).stdout.split())
                self.assertEqual(layout["meta"]["size"], {"w": width, "h": height})
                self.assertEqual(layout["meta"]["image"], "sheet.png")
                self.assertEqual(layout["meta"]["app"], "tlbtool")
                self.assertEqual(len(layout["frames"]), len(images))
                rgb = subprocess.run(["convert", sheet, "-depth", "8", "rgb:-"], capture_output=True,
                                     check=True).stdout
                lib = self.library()
                for name, image, entry in zip(names, images, layout["frames"]):
                    self.assertEqual(entry["filename"], name)
                    box = entry["frame"]
                    self.assertEqual((box["w"], box["h"]), (image.width, image.height))
                    # the stored pixels in the frame's whole box: the same box when not raw
                    source, placed = entry["sourceSize"], entry["spriteSourceSize"]
                    self.assertEqual((placed["w"], placed["h"]), (image.width, image.height))
                    self.assertTrue(0 <= placed["x"] and placed["x"] + placed["w"] <= source["w"], entry)
                    self.assertTrue(0 <= placed["y"] and placed["y"] + placed["h"] <= source["h"], entry)
                    whole = (placed["x"], placed["y"], placed["w"], placed["h"]) == (0, 0, source["w"], source["h"])
                    self.assertEqual(entry["trimmed"], not whole)
                    if "--raw" not in options:
                        self.assertTrue(whole, entry)
                    self.assertEqual(entry["duration"], 1280)
                    cell = b"".join(rgb[3 * ((box["y"] + y) * width + box["x"]):
                                        3 * ((box["y"] + y) * width + box["x"] + box["w"])]
                                    for y in range(box["h"]))
                    self.assertEqual(cell, b"".join(bytes(image.palette[p]) for p in image.pixels), name)
                    # the hot spot: the base's for a frame drawn over it, else the frame's own
                    index = int(name[6:9]) - 1
                    if lib.record(index)["method"] == 25:
                        index = 1  # the reference shows frame 2
                    # the hot spot in the whole box: the frame's own for frame 1; else the base's (3, 5),
                    # moved by the box where a raw frame reaches past the base's
                    record = lib.record(index)
                    if index == 0:
                        expected = (record["x_disp"], record["y_disp"])
                    elif options:
                        expected = (3 - min(0, 3 - record["x_disp"]), 5 - min(0, 5 - record["y_disp"]))
                    else:
                        expected = (3, 5)
                    self.assertEqual((entry["hotspot"]["x"], entry["hotspot"]["y"]), expected, name)
                    self.assertAlmostEqual(entry["pivot"]["x"], expected[0] / source["w"])
                    self.assertAlmostEqual(entry["pivot"]["y"], expected[1] / source["h"])
                # cells of a grid as near square as whole cells allow: 5 frames in 3 columns, 2 rows
                self.assertEqual(sorted({(e["frame"]["x"], e["frame"]["y"]) for e in layout["frames"]}),
                                 sorted({(16 * (k % 3), 8 * (k // 3)) for k in range(5)}))
                # to standard output, the sheet PNG alone, the same bytes
                done = subprocess.run([tools.TLBTOOL, "export", self.path("a.tlb"), "-", "--sheet", *options],
                                      capture_output=True, env=self.env, timeout=60)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertEqual(done.stdout, self.read(os.path.join(directory, "sheet.png")))
        self.refused("-", "export", self.path("a.tlb"), "-", status=tools.USAGE)

    def test_export_removes_the_frames_a_longer_library_left_and_nothing_else(self):
        self.frames(5)
        self.ok("export", self.path("a.tlb"), self.path("out"))
        others = ["frame-01.png", "frame-0042.png", "frame-101.png", "notes.txt", "frame-005.png.bak"]
        for name in others:
            self.write(os.path.join("out", name), b"keep")
        os.mkdir(self.path("out/frame-007.png"))
        os.symlink("frame-001.png", self.path("out/frame-009.png"))
        self.ok("cut", self.path("a.tlb"))
        self.ok("cut", self.path("a.tlb"))
        self.ok("export", self.path("a.tlb"), self.path("out"))
        expected = ["frame-001.png", "frame-002.png", "frame-003.png", "frame-007.png", "frame-009.png"] + others
        self.assertEqual(sorted(os.listdir(self.path("out"))), sorted(expected))
        self.assertEqual(self.read("out/notes.txt"), b"keep")

    def test_a_sheet_too_large_to_read_back_is_refused(self):
        # five frames of 1020 x 16400 make a sheet of 3 x 2 cells, 32800 pixels high
        rows = (b"\x00" + b"\x01" * 1020) * 16400
        header = struct.pack(">IIBBBBB", 1020, 16400, 8, 3, 0, 0, 0)
        blob = b"\x89PNG\r\n\x1a\n" + tools_chunk(b"IHDR", header) + tools_chunk(b"PLTE", bytes(6)) + \
            tools_chunk(b"IDAT", zlib.compress(rows, 1)) + tools_chunk(b"IEND", b"")
        self.write("tall.png", blob)
        self.ok("new", self.path("a.tlb"), self.path("tall.png"))
        for _ in range(4):
            self.ok("copy", self.path("a.tlb"), "1")
        self.refused(self.path("a.tlb"), "export", self.path("a.tlb"), self.path("s"), "--sheet",
                     contains="more than a picture may have")
        self.assertEqual(os.listdir(self.path("s")), [])

if __name__ == "__main__":
    unittest.main()
