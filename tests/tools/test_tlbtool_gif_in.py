"""tlbtool new and add with GIFs: animated GIFs made by ImageMagick with
transparency and each disposal mode export as ImageMagick composes them,
--frame K takes the K-th composed frame, --all-frames all of them (refused
whole past 100 frames), a GIF from tlbtool gif comes back frame for frame,
and - reads a picture from standard input, bounded as a file is."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_tlbtool as tools  # noqa: E402
from pictures import png_bytes  # noqa: E402

W, H = 32, 24


def coalesced(path):
    """The GIF's frames as ImageMagick composes them: RGBA bytes each."""
    rgba = subprocess.run(["convert", path, "-coalesce", "-depth", "8", "rgba:-"], capture_output=True,
                          check=True).stdout
    step = 4 * W * H
    return [rgba[k:k + step] for k in range(0, len(rgba), step)]


@unittest.skipIf(tools.shutil.which("convert") is None, "no ImageMagick to make and read GIFs")
class GifIn(tools.ToolTest):
    def frames(self):
        """Three frames: a navy field with a yellow square, then a red disc and
        a green bar on transparent ground."""
        drawn = [("navy", "-fill yellow -draw 'rectangle 2,2 10,10'"),
                 ("none", "-fill red -draw 'circle 16,12 16,5'"),
                 ("none", "-fill lime -draw 'rectangle 20,2 30,20'")]
        names = []
        for k, (ground, draw) in enumerate(drawn):
            name = self.path("f%d.png" % k)
            subprocess.run("convert -size %dx%d xc:%s %s %s" % (W, H, ground, draw, name), shell=True, check=True)
            names.append(name)
        return names

    def animation(self, name, *words):
        path = self.path(name)
        subprocess.run(["convert", "-delay", "10", *words, path], check=True)
        return path

    def assert_exports_as(self, directory, expected):
        """Each exported frame (as the preview shows it in place) shows the
        composed frame's colours, and index 0 where it shows nothing."""
        names, images = self.export(directory=directory)
        self.assertEqual(len(images), len(expected))
        for k, (image, rgba) in enumerate(zip(images, expected)):
            self.assertEqual((image.width, image.height), (W, H))
            for i in range(W * H):
                index = image.pixels[i]
                if rgba[4 * i + 3] < 128:
                    self.assertEqual(index, 0, (directory, k + 1, i % W, i // W))
                else:
                    self.assertEqual(image.palette[index], tuple(rgba[4 * i:4 * i + 3]), (directory, k + 1, i % W, i // W))

    def test_every_disposal_mode_exports_as_imagemagick_composes(self):
        f1, f2, f3 = self.frames()
        cases = [
            ("none", ["-dispose", "none", f1, f2, f3]),
            ("background", ["-dispose", "none", f1, "-dispose", "background", f2, f3]),
            ("previous", ["-dispose", "none", f1, "-dispose", "previous", f2, f3]),
            ("all three", ["-dispose", "none", f1, "-dispose", "previous", f2, "-dispose", "background", f3,
                           "-dispose", "none", f2]),
        ]
        for name, words in cases:
            with self.subTest(disposal=name):
                gif = self.animation(name + ".gif", *words)
                expected = coalesced(gif)
                self.ok("new", self.path("a.tlb"), gif, "--all-frames")
                self.assert_exports_as("all-" + name, expected)
                # --frame K starts a library from the K-th composed frame alone
                for k in range(len(expected)):
                    self.ok("new", self.path("a.tlb"), gif, "--frame", str(k + 1))
                    self.assert_exports_as("frame-%s-%d" % (name, k + 1), expected[k:k + 1])
                # add --frame K and --all-frames go on from a library that has every frame's colours
                self.ok("new", self.path("a.tlb"), gif, "--all-frames")
                self.ok("add", self.path("a.tlb"), gif, "--frame", "2")
                self.ok("add", self.path("a.tlb"), gif, "--all-frames")
                self.assert_exports_as("add-" + name, expected + expected[1:2] + expected)

    def test_a_gif_from_tlbtool_gif_comes_back_frame_for_frame(self):
        # frames whose colours differ, so that the GIF's frames bring colour maps of their own
        palette = [(40 * i % 256, 255 - 30 * i % 256, 90 + 11 * i) for i in range(12)] + [tools.MAGENTA] + \
                  [(0, 0, 0)] * 243
        for f in range(4):
            pixels = [((x // 4 + y // 3 + f) % 4) + 3 * f for y in range(H) for x in range(W)]
            self.write("p%d.png" % f, png_bytes(W, H, pixels, palette))
        self.ok("new", self.path("a.tlb"), self.path("p0.png"))
        for f in range(1, 4):
            self.ok("add", self.path("a.tlb"), self.path("p%d.png" % f))
        self.ok("gif", self.path("a.tlb"), self.path("a.gif"))
        expected = coalesced(self.path("a.gif"))
        self.assertGreaterEqual(len(expected), 4)
        self.ok("new", self.path("b.tlb"), self.path("a.gif"), "--all-frames")
        self.ok("export", self.path("b.tlb"), self.path("back"))
        names = sorted(os.listdir(self.path("back")))
        self.assertEqual(len(names), len(expected))
        for name, rgba in zip(names, expected):
            exported = subprocess.run(["convert", self.path("back/" + name), "-depth", "8", "rgba:-"],
                                      capture_output=True, check=True).stdout
            self.assertEqual(exported, rgba, name)

    def test_more_than_100_frames_are_refused_whole(self):
        colours = ["xc:rgb(%d,%d,%d)" % (k * 4, 255 - k * 4, k % 7 * 30) for k in range(60)]
        subprocess.run(["convert", "-size", "8x4", *colours, self.path("sixty.gif")], check=True)
        self.ok("new", self.path("a.tlb"), self.path("sixty.gif"), "--all-frames")
        self.assertEqual(self.library().entry_count - 1, 60)
        before = self.read("a.tlb")
        line = self.refused(self.path("a.tlb"), "add", self.path("a.tlb"), self.path("sixty.gif"), "--all-frames")
        self.assertIn("60 frames would make 120", line)
        self.assertEqual(self.read("a.tlb"), before)
        subprocess.run(["convert", self.path("sixty.gif"), self.path("sixty.gif"), self.path("many.gif")], check=True)
        self.refused(self.path("many.gif"), "new", self.path("b.tlb"), self.path("many.gif"), "--all-frames",
                     contains="has 120 frames; a library holds at most 100; nothing added")
        self.refused(self.path("many.gif"), "new", self.path("b.tlb"), self.path("many.gif"), "--frame", "121",
                     contains="No such frame in the picture (frame 121 of 120)")
        self.assertFalse(os.path.exists(self.path("b.tlb")))
        self.ok("new", self.path("b.tlb"), self.path("many.gif"), "--frame", "120")
        code, _, err = self.run_tool("new", self.path("b.tlb"), self.path("many.gif"), "--frame", "2", "--all-frames")
        self.assertEqual((code, err.count("\n")), (2, 1), err)

    def test_standard_input_is_read_like_a_file(self):
        f1, f2, f3 = self.frames()
        gif = self.animation("anim.gif", "-dispose", "none", f1, f2, f3)
        self.ok("new", self.path("file.tlb"), gif, "--all-frames")
        # redirected from the file, and through a pipe
        with open(gif, "rb") as source:
            done = subprocess.run([tools.TLBTOOL, "new", self.path("redirected.tlb"), "-", "--all-frames"],
                                  stdin=source, capture_output=True, env=self.env, timeout=60)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        with open(gif, "rb") as source:
            done = subprocess.run([tools.TLBTOOL, "new", self.path("piped.tlb"), "-", "--all-frames"],
                                  input=source.read(), capture_output=True, env=self.env, timeout=60)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(self.read("redirected.tlb"), self.read("file.tlb"))
        self.assertEqual(self.read("piped.tlb"), self.read("file.tlb"))
        # what is not a picture, and more than 256 MiB, are refused with one line naming standard input
        before = self.read("file.tlb")
        with open(self.path("big"), "wb") as big:
            big.truncate(1 << 30)
        zeros = subprocess.Popen(["head", "-c", str(300 << 20), "/dev/zero"], stdout=subprocess.PIPE)
        cases = [(subprocess.DEVNULL, "Unsupported format"), (open(self.path("big"), "rb"), "larger than 256 MiB"),
                 (zeros.stdout, "larger than 256 MiB")]
        for stdin, reason in cases:
            with self.subTest(reason=reason):
                done = subprocess.run([tools.TLBTOOL, "add", self.path("file.tlb"), "-"], stdin=stdin,
                                      capture_output=True, text=True, env=self.env, timeout=60)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                self.assertTrue(done.stderr.startswith("tlbtool: standard input: "), done.stderr)
                self.assertIn(reason, done.stderr)
                self.assertEqual(self.read("file.tlb"), before)
        zeros.kill()
        zeros.wait()
        # a terminal is not waited on for a picture to be typed
        leader, follower = os.openpty()
        try:
            done = subprocess.run([tools.TLBTOOL, "add", self.path("file.tlb"), "-"], stdin=follower,
                                  capture_output=True, text=True, env=self.env, timeout=10)
        finally:
            os.close(leader)
            os.close(follower)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, "tlbtool: standard input: is a terminal; give a picture file or pipe one in\n")
        self.assertEqual(self.read("file.tlb"), before)

    def test_a_width_that_loses_columns_is_noted_on_stderr_alone(self):
        self.write("p.png", png_bytes(18, 4, [x % 15 for x in range(72)], tools.PALETTE))
        out = self.ok("new", self.path("a.tlb"), self.path("p.png"),
                      note="the window is 18 pixels wide; frames keep whole groups of 4 columns, so its last 2 "
                           "columns are left out")
        self.assertEqual(out, "")
        self.assertEqual(self.library().record(0)["quad_width"], 4)
        self.ok("add", self.path("a.tlb"), self.path("p.png"), "--cut", "0,0,13,4", note="last 1 column is left out")
        self.ok("add", self.path("a.tlb"), self.path("p.png"), "--cut", "0,0,12,4")


if __name__ == "__main__":
    unittest.main()
