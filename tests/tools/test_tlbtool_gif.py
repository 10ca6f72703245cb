"""tlbtool gif: the preview as an animated GIF, decoded again with ImageMagick:
its first frame is export's frame 1, a cycling colour changes between
frames, the preview's pace sets the delays, and it loops for ever."""
import math
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_tlbtool as tools  # noqa: E402
from pictures import png_bytes  # noqa: E402

W, H = 64, 48
MAGENTA = (255, 0, 255)
PALETTE = [(int(127 + 120 * math.sin(i / 3)), int(127 + 120 * math.sin(i / 3 + 2)),
            int(127 + 120 * math.sin(i / 3 + 4))) for i in range(30)] + [MAGENTA] + [(0, 0, 0)] * 225
START = 226  # 30 colours


def rings(shift):
    return [(int(math.hypot(x - W / 2 - 2 * shift, y - H / 2)) // 2 + shift) % 30 for y in range(H) for x in range(W)]


def frames_of(path):
    """The GIF's frames as ImageMagick composes them: (width, height, RGB bytes) each, and their delays."""
    delays = subprocess.run(["identify", "-format", "%T\n", path], capture_output=True, text=True,
                            check=True).stdout.split()
    size = subprocess.run(["identify", "-format", "%W %H\n", path], capture_output=True, text=True,
                          check=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    rgb = subprocess.run(["convert", path, "-coalesce", "-depth", "8", "rgb:-"], capture_output=True,
                         check=True).stdout
    step = 3 * width * height
    return [rgb[k:k + step] for k in range(0, len(rgb), step)], [int(d) for d in delays], width, height


@unittest.skipIf(tools.shutil.which("convert") is None, "no ImageMagick to decode the GIF")
class Gif(tools.ToolTest):
    def library(self, frames, *ranges):
        for f in range(frames):
            self.write("f%d.png" % f, png_bytes(W, H, rings(f), PALETTE))
        self.ok("new", self.path("a.tlb"), self.path("f0.png"))
        for f in range(1, frames):
            self.ok("add", self.path("a.tlb"), self.path("f%d.png" % f))
        for letter, words in zip("AB", ranges):
            self.ok("cycle", self.path("a.tlb"), letter, *map(str, words))

    def test_first_frame_is_export_frame_1_and_cycling_colours_change(self):
        self.library(10, (START, 10, 1), (START + 14, 12, 3, "backwards"))
        began = time.monotonic()
        self.ok("gif", self.path("a.tlb"), self.path("a.gif"), "--seconds", "10")
        took = time.monotonic() - began
        size = os.path.getsize(self.path("a.gif"))
        self.assertLess(took, 1.0)
        self.assertLess(size, 1000000)
        frames, delays, width, height = frames_of(self.path("a.gif"))
        self.assertEqual((width, height), (W, H))
        self.assertEqual(sum(delays), 1000)  # ten seconds in hundredths
        self.assertTrue(all(d >= 2 for d in delays), delays)
        self.ok("export", self.path("a.tlb"), self.path("out"))
        exported = subprocess.run(["convert", self.path("out/frame-001.png"), "-depth", "8", "rgb:-"],
                                  capture_output=True, check=True).stdout
        self.assertEqual(frames[0], exported)
        # a pixel of range A's first colour takes the next colours of the range in turn
        pixels = rings(0)
        at = 3 * pixels.index(0)
        seen = [tuple(frame[at:at + 3]) for frame in frames[:4]]
        self.assertEqual(seen[0], PALETTE[0])
        self.assertEqual(len(set(seen)), 4, seen)
        self.assertTrue(all(colour in PALETTE[:10] for colour in seen), seen)
        with open(self.path("a.gif"), "rb") as gif:
            self.assertIn(b"NETSCAPE2.0\x03\x01\x00\x00", gif.read())  # loops for ever
        self.run_tool("gif", self.path("a.tlb"), self.path("big.gif"), "--seconds", "1", "--scale", "3")
        _, _, width, height = frames_of(self.path("big.gif"))
        self.assertEqual((width, height), (3 * W, 3 * H))

    def test_without_cycling_the_frames_come_at_the_preview_pace(self):
        self.library(3)
        self.ok("gif", self.path("a.tlb"), self.path("a.gif"), "--seconds", "5")
        frames, delays, _, _ = frames_of(self.path("a.gif"))
        # frame 1, then a step every 128 timer events: frames 2, 3, then frame 1 again after the loop
        self.assertEqual(delays, [128, 128, 128, 116])
        self.assertEqual(len(frames), 4)
        self.assertEqual(len(set(frames[:3])), 3)
        self.assertEqual(frames[3], frames[0])
        # by default one pass through the frames: 3 x 1.28 s
        self.ok("gif", self.path("a.tlb"), self.path("b.gif"))
        self.assertEqual(sum(frames_of(self.path("b.gif"))[1]), 384)
        # - is standard output, byte for byte the file
        done = subprocess.run([tools.TLBTOOL, "gif", self.path("a.tlb"), "-"], capture_output=True, env=self.env,
                              timeout=60)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(done.stdout, self.read("b.gif"))
        self.assertFalse(os.path.exists(self.path("-")))

    def test_refusals_write_nothing(self):
        self.write("empty.tlb", b"")
        self.library(1)
        self.ok("cut", self.path("a.tlb"))
        self.refused(self.path("a.tlb"), "gif", self.path("a.tlb"), self.path("a.gif"), contains="no frame")
        self.refused(self.path("empty.tlb"), "gif", self.path("empty.tlb"), self.path("a.gif"))
        self.library(1)
        self.refused(self.path("a.tlb"), "gif", self.path("a.tlb"), self.path("a.tlb"), contains="library itself")
        self.refused(self.path("none/a.gif"), "gif", self.path("a.tlb"), self.path("none/a.gif"),
                     contains="Can't create (No such file or directory)")
        self.assertEqual(sorted(os.listdir(self.root)), ["a.tlb", "empty.tlb", "f0.png"])


if __name__ == "__main__":
    unittest.main()
