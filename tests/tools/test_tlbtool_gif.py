"""tlbtool gif: the preview as an animated GIF, decoded again with ImageMagick:
its first frame is export's frame 1, a cycling colour changes between
frames, the preview's pace sets the delays, and it loops for ever."""
import math
import os
import resource
import signal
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
        code, _, err = self.run_tool("gif", self.path("a.tlb"), self.path("a.gif"), "--seconds", "10")
        took = time.monotonic() - began
        self.assertEqual(code, 0)
        # ten seconds show frames 1 to 8 of 10
        self.assertEqual(err, "tlbtool: %s: note: --seconds shows 8 of the 10 frames, 2 left out; "
                              "one pass takes 12.8 seconds\n" % self.path("a.gif"))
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

    def test_the_editors_own_colours_stay_as_in_the_editor(self):
        # 8 colours from hardware colour 0: colours 8 to 15 are the editor's, and a
        # range reaching them stays still there, as in the editor; one inside turns
        eight = [(30 * k, 250 - 30 * k, 20 + 10 * k) for k in range(8)] + [MAGENTA] + [(0, 0, 0)] * 247
        self.write("low.png", png_bytes(16, 8, [(x + y) % 8 for y in range(8) for x in range(16)], eight))
        self.ok("new", self.path("low.tlb"), self.path("low.png"), "--palette-start", "0")
        for first, length, changes in ((4, 9, False), (4, 4, True)):
            with self.subTest(first=first, length=length):
                self.ok("cycle", self.path("low.tlb"), "A", str(first), str(length), "1")
                self.ok("gif", self.path("low.tlb"), self.path("low.gif"), "--seconds", "1")
                frames, _, _, _ = frames_of(self.path("low.gif"))
                self.assertEqual(len(set(frames)) > 1, changes)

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

    def sheet_library(self, frames):
        """frames frames of 8 x 4 from one sheet, each its own colour."""
        self.write("base.png", png_bytes(8, 4, [1] * 32, PALETTE))
        self.write("sheet.png", png_bytes(8, 4 * (frames - 1), [2 + k // 32 % 28 for k in range(32 * (frames - 1))],
                                          PALETTE))
        self.ok("new", self.path("a.tlb"), self.path("base.png"))
        self.ok("add", self.path("a.tlb"), self.path("sheet.png"), "--grid", "8,4")

    def test_by_default_every_frame_shows_once_and_seconds_that_cut_frames_say_so(self):
        self.sheet_library(50)
        code, out, err = self.run_tool("gif", self.path("a.tlb"), self.path("all.gif"))
        self.assertEqual((code, err), (0, ""))
        frames, delays, _, _ = frames_of(self.path("all.gif"))
        # 50 frames at 1.28 s each: longer than the minute the GIF used to stop at
        self.assertEqual(sum(delays), 50 * 128)
        self.assertEqual(delays, [128] * 50)  # a change at every step: frames 1 to 50
        code, out, err = self.run_tool("gif", self.path("a.tlb"), self.path("cut.gif"), "--seconds", "60")
        self.assertEqual(code, 0)
        self.assertEqual(err, "tlbtool: %s: note: --seconds shows 47 of the 50 frames, 3 left out; "
                              "one pass takes 64 seconds\n" % self.path("cut.gif"))
        self.assertEqual(frames_of(self.path("cut.gif"))[1], [128] * 46 + [6000 - 46 * 128])
        # a length that shows them all says nothing
        self.assertEqual(self.run_tool("gif", self.path("a.tlb"), self.path("b.gif"), "--seconds", "63")[2], "")

    def test_a_strip_lasts_until_its_last_frame_has_shown_its_time(self):
        for f in range(3):
            self.write("s%d.png" % f, png_bytes(8, 4, [1 + f] * 32, PALETTE))
        self.ok("new", self.path("s.tlb"), self.path("s0.png"), "--method", "21")
        for f in (1, 2):
            self.ok("add", self.path("s.tlb"), self.path("s%d.png" % f), "--method", "21")
        self.ok("gif", self.path("s.tlb"), self.path("s.gif"))
        frames, delays, width, height = frames_of(self.path("s.gif"))
        # side by side, one more every 1.28 s, the last one shown for its own 1.28 s
        self.assertEqual((width, height), (24, 4))
        self.assertEqual(delays, [128, 128, 128])
        self.assertEqual(len(set(frames)), 3)

    def test_frame_ms_sets_the_pace_of_the_gif_alone(self):
        self.library(3, (START, 10, 7))
        self.ok("gif", self.path("a.tlb"), self.path("a.gif"), "--frame-ms", "200")
        frames, delays, _, _ = frames_of(self.path("a.gif"))
        # a step every 20 timer events, the range turning on every 7th as ever: changes at 0, 7, 14, 20,
        # 21 (shown at 22, a frame lasting at least 2 hundredths), 28, 35, 40, 42, 49, 56; three steps in all
        self.assertEqual(sum(delays), 60)
        self.assertEqual(delays, [7, 7, 6, 2, 6, 7, 5, 2, 7, 7, 4])
        for value in ("10", "60001", "x"):
            self.refused("--frame-ms", "gif", self.path("a.tlb"), self.path("b.gif"), "--frame-ms", value,
                         status=tools.USAGE)

    def peak_and_size(self, *words):
        """Runs tlbtool alone in a process of its own: its peak resident bytes and what it wrote."""
        measure = "import resource, subprocess, sys; done = subprocess.run(sys.argv[1:]); " \
                  "print(done.returncode, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)"
        # under AddressSanitizer, freed memory is not held back for reuse checks, so that the peak is the program's
        env = dict(self.env, ASAN_OPTIONS=self.env.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=0")
        done = subprocess.run([sys.executable, "-c", measure, tools.TLBTOOL, *words], capture_output=True,
                              text=True, env=env, timeout=120)
        code, peak = map(int, done.stdout.split())
        self.assertEqual(code, 0, done.stderr)
        return peak * 1024, os.path.getsize(words[2])

    def test_a_long_gif_is_written_frame_by_frame_in_bounded_memory(self):
        self.library(10, (START, 10, 1), (START + 14, 12, 3, "backwards"))
        short_peak, short_size = self.peak_and_size("gif", self.path("a.tlb"), self.path("short.gif"), "--seconds", "10",
                                                    "--scale", "8")
        long_peak, long_size = self.peak_and_size("gif", self.path("a.tlb"), self.path("long.gif"), "--seconds", "40",
                                                  "--scale", "8")
        # four times the GIF, not four times the memory
        self.assertGreater(long_size, 15 << 20)
        self.assertGreater(long_size, 3 * short_size)
        self.assertLess(long_peak, short_peak + (4 << 20), (short_peak, long_peak, long_size))
        # standard output streams the same bytes
        with open(self.path("piped.gif"), "wb") as piped:
            done = subprocess.run([tools.TLBTOOL, "gif", self.path("a.tlb"), "-", "--seconds", "10", "--scale", "8"],
                                  stdout=piped, stderr=subprocess.PIPE, env=self.env, timeout=120)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(self.read("piped.gif"), self.read("short.gif"))

    def test_an_interrupted_gif_leaves_the_old_file_and_nothing_beside_it(self):
        self.library(10, (START, 10, 1))
        self.write("a.gif", b"old")
        before = sorted(os.listdir(self.root))
        process = subprocess.Popen([tools.TLBTOOL, "gif", self.path("a.tlb"), self.path("a.gif"), "--seconds",
                                    "600", "--scale", "8"], env=self.env, stderr=subprocess.PIPE)
        # wait until the new file, which has no name yet, is open and growing in the folder
        def writing():
            try:
                for fd in os.listdir("/proc/%d/fd" % process.pid):
                    target = os.readlink("/proc/%d/fd/%s" % (process.pid, fd))
                    if target.startswith(self.root + "/") and os.stat("/proc/%d/fd/%s" % (process.pid, fd)).st_size:
                        return True
            except OSError:
                pass
            return False
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and not writing():
            time.sleep(0.02)
        self.assertTrue(writing(), "no file being written")
        self.assertEqual(sorted(os.listdir(self.root)), before, "a file half written has a name")
        process.send_signal(signal.SIGINT)
        _, err = process.communicate(timeout=30)
        self.assertEqual(process.returncode, -signal.SIGINT, err)
        self.assertEqual(self.read("a.gif"), b"old")
        self.assertEqual(sorted(os.listdir(self.root)), before)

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
