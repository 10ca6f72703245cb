"""A real consumer reads tlbtool's sprite sheet: a published sprite-sheet
parser (installed at a pinned version into the build directory by
scripts/deps' morvek_install_sheet_parser) names every frame by its file
name in both JSON formats with the rectangles and trimmed boxes the JSON
gives, and ImageMagick cuts every rectangle out of sheet.png equal to the
exported frame, transparency included."""
import json
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_tlbtool as tools  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
MODULES = os.path.join(tools.BUILD, "npm", "node_modules")


def install_parser():
    """The parser as scripts/test installs it; a clear failure when it cannot be had."""
    if not os.path.isdir(os.path.join(MODULES, "phaser")):
        subprocess.run(["bash", "-c", '. "$0/scripts/deps" && morvek_install_sheet_parser "$1"', tools.SOURCE,
                        tools.BUILD], check=False)
    return os.path.isdir(os.path.join(MODULES, "phaser", "src", "textures", "parsers"))


class SheetConsumer(tools.ToolTest):
    def test_a_published_parser_and_imagemagick_read_the_sheet(self):
        self.assertIsNotNone(shutil.which("node"), "node is needed to read the sheet as an engine does")
        self.assertTrue(install_parser(), "the sprite-sheet parser could not be installed into " + MODULES)
        # a library whose added frames are trimmed: the base and two smaller frames, one a reference
        self.start()
        pixels = tools.base_pixels()
        second = list(pixels)
        for i in range(16 * 2, 16 * 5):
            second[i] = 3
        self.picture("second.png", 16, 8, second)
        self.ok("add", self.path("a.tlb"), self.path("second.png"))
        self.ok("copy", self.path("a.tlb"), "2")
        for raw in ([], ["--raw"]):
            names, images = self.export(*raw, directory="frames")
            for form in ("array", "hash"):
                with self.subTest(raw=raw, format=form):
                    directory = self.path("sheet-%s%s" % (form, "".join(raw)))
                    self.ok("export", self.path("a.tlb"), directory, "--sheet", "--sheet-format", form, *raw)
                    with open(os.path.join(directory, "sheet.json")) as file:
                        layout = json.load(file)
                    done = subprocess.run(["node", os.path.join(HERE, "faithful", "read_sheet.js"), MODULES,
                                           os.path.join(directory, "sheet.json"), form],
                                          capture_output=True, text=True, check=True)
                    frames = json.loads(done.stdout)
                    self.assertEqual([f["name"] for f in frames], names)
                    entries = layout["frames"]
                    entries = [entries[name] for name in names] if form == "hash" else entries
                    for frame, entry, image in zip(frames, entries, images):
                        rect = entry["frame"]
                        self.assertEqual((frame["x"], frame["y"], frame["w"], frame["h"]),
                                         (rect["x"], rect["y"], image.width, image.height))
                        self.assertEqual(frame["trimmed"], entry["trimmed"])
                        self.assertEqual((frame["sourceWidth"], frame["sourceHeight"]),
                                         (entry["sourceSize"]["w"], entry["sourceSize"]["h"]))
                        # ImageMagick's cut of the rectangle is the exported frame, alpha too
                        crop = "%dx%d+%d+%d" % (rect["w"], rect["h"], rect["x"], rect["y"])
                        cut = subprocess.run(["convert", os.path.join(directory, "sheet.png"), "-crop", crop,
                                              "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
                        want = subprocess.run(["convert", os.path.join(self.path("frames"), frame["name"]),
                                               "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
                        self.assertEqual(cut, want, (frame["name"], raw, form))
                    if raw:
                        self.assertTrue(any(entry["trimmed"] for entry in entries), entries)


if __name__ == "__main__":
    unittest.main()
