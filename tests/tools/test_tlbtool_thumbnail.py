"""tlbtool thumbnail: frame 1 as a palette PNG no larger than asked, the
frame's pixels repeated or sampled by a whole number, colour 0 transparent,
to a file or to standard output, read back by ImageMagick."""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_tlbtool as tools  # noqa: E402
from pictures import Png  # noqa: E402


class Thumbnail(tools.ToolTest):
    def thumbnail(self, *options, name="t.png"):
        self.ok("thumbnail", self.path("a.tlb"), self.path(name), *options)
        return Png(self.read(name))

    def test_frame_1_scaled_by_whole_numbers_within_the_size(self):
        pixels = tools.base_pixels()
        pixels[0] = 16  # one pixel of the transparent colour: hardware colour 0
        self.start("--method", "16", pixels=pixels)
        frame = bytes((p + tools.START) % 256 for p in pixels)
        cases = [((), 8), (("--size", "20"), 1), (("--size", "47"), 2), (("--size", "10"), -2), (("--size", "1"), -16)]
        for options, factor in cases:
            with self.subTest(options=options):
                image = self.thumbnail(*options)
                if factor > 0:
                    expected = bytes(frame[(y // factor) * 16 + x // factor]
                                     for y in range(8 * factor) for x in range(16 * factor))
                else:
                    block = -factor
                    width, height = (16 + block - 1) // block, (8 + block - 1) // block
                    expected = bytes(frame[min(y * block + block // 2, 7) * 16 + min(x * block + block // 2, 15)]
                                     for y in range(height) for x in range(width))
                self.assertEqual(image.pixels, expected)
                self.assertEqual(image.palette[tools.START:tools.START + 16], tools.PALETTE[:16])
                self.assertEqual(image.trns, b"\x00")
        self.assertEqual(self.thumbnail().pixels[0], 0)
        self.assertEqual(self.leftovers(), [])

    def test_a_frame_wider_than_the_size_is_reduced_to_fit(self):
        wide = self.picture("wide.png", 1020, 3, [(x // 4) % 15 for x in range(1020)] * 3)
        self.ok("new", self.path("a.tlb"), wide)
        image = self.thumbnail()
        self.assertEqual((image.width, image.height), (128, 1))  # reduced by 8
        self.assertEqual(image.pixels, bytes((min(8 * x + 4, 1019) // 4) % 15 + tools.START for x in range(128)))

    def test_standard_output_and_imagemagick(self):
        self.start()
        code = subprocess.run([tools.TLBTOOL, "thumbnail", self.path("a.tlb"), "-", "--size", "64"],
                              capture_output=True, env=self.env, timeout=60)
        self.assertEqual((code.returncode, code.stderr), (0, b""))
        self.assertEqual(Png(code.stdout).pixels, self.thumbnail("--size", "64", name="file.png").pixels)
        self.assertEqual(code.stdout, self.read("file.png"))
        if shutil.which("identify") is None:
            self.skipTest("no ImageMagick")
        for size in (16, 100, 128, 256):
            self.ok("thumbnail", self.path("a.tlb"), self.path("s.png"), "--size", str(size))
            width, height = map(int, subprocess.run(["identify", "-format", "%w %h", self.path("s.png")],
                                                    capture_output=True, text=True, check=True).stdout.split())
            self.assertLessEqual(max(width, height), size)
            self.assertGreater(2 * max(width, height), size)  # and no smaller than a whole factor gives

    def test_refusals(self):
        self.start()
        self.ok("cut", self.path("a.tlb"))
        self.refused(self.path("a.tlb"), "thumbnail", self.path("a.tlb"), self.path("t.png"), contains="no frames")
        self.refused(self.path("no.tlb"), "thumbnail", self.path("no.tlb"), self.path("t.png"))
        for size in ("0", "4097", "x"):
            self.refused("--size", "thumbnail", self.path("a.tlb"), self.path("t.png"), "--size", size,
                         status=tools.USAGE)
        self.start()
        self.refused(self.path("a.tlb"), "thumbnail", self.path("a.tlb"), self.path("a.tlb"), contains="library itself")
        target = self.path("missing/t.png")
        self.refused(target, "thumbnail", self.path("a.tlb"), target)
        self.assertFalse(os.path.exists(self.path("t.png")))


if __name__ == "__main__":
    unittest.main()
