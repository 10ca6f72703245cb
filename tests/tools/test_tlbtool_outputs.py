"""tlbtool's outputs are all there or the run fails: standard output on a
full device, files on a full disk and written into a full device each exit 1
with one line and leave every file as it was; a lost standard error fails a
run that had something to say. export writes a folder as one: a failure in
the middle of its frames leaves the folder as it was."""
import os
import random
import resource
import signal
import stat
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_tlbtool as tools  # noqa: E402

FULL = "tlbtool: standard output: write failed: No space left on device"


def file_size_limit(limit):
    """For a child: files grow to at most limit bytes, as on a disk that is full past them; a write beyond fails
    with EFBIG instead of ending the process."""
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def folder_state(path):
    """Every name in the folder with its bytes and mode."""
    state = {}
    for name in sorted(os.listdir(path)):
        full = os.path.join(path, name)
        info = os.lstat(full)
        if stat.S_ISREG(info.st_mode):
            with open(full, "rb") as file:
                state[name] = (file.read(), info.st_mode)
        else:
            state[name] = (None, info.st_mode)
    return state


class LimitedRun(tools.ToolTest):
    def run_limited(self, words, limit=None, stdout=None, stderr=subprocess.PIPE):
        done = subprocess.run([tools.TLBTOOL, *words], stdout=stdout or subprocess.DEVNULL, stderr=stderr,
                              text=True, timeout=60, env=self.env,
                              preexec_fn=None if limit is None else file_size_limit(limit))
        return done.returncode, done.stderr or ""

    def assert_one_line(self, code, err, line, words):
        self.assertEqual(code, tools.REFUSED, (words, err))
        self.assertEqual(err.splitlines(), [line], words)


class Outputs(LimitedRun):
    def test_a_lost_standard_output_fails_with_one_line(self):
        self.start()
        # 64 more frames, so that info's text and JSON are larger than what the stream holds before it writes
        sheet = self.picture("sheet.png", 64, 16, [(x + y) % 15 for y in range(16) for x in range(64)])
        self.ok("add", self.path("a.tlb"), sheet, "--grid", "4,4")
        self.assertGreater(len(self.ok("info", self.path("a.tlb"), "--json")), 2 * 4096)
        self.write("damaged.tlb", self.read("a.tlb")[:-3])
        library = self.path("a.tlb")
        commands = [
            ["info", library], ["info", library, "--json"], ["check", library, "--json"],
            ["check", self.path("damaged.tlb")], ["check", self.path("damaged.tlb"), "--json"],
            ["--help"], ["--version"], ["info", "--help"], ["palette", library, "-"],
            ["palette", library, "-", "--format", "act"], ["thumbnail", library, "-"], ["gif", library, "-"],
            ["export", library, "-", "--sheet"], ["html", library, "-"],
        ]
        with open("/dev/full", "w") as full:
            for words in commands:
                with self.subTest(words=words):
                    code, err = self.run_limited(words, stdout=full)
                    self.assert_one_line(code, err, FULL, words)
        # a sound library's check prints nothing, so nothing is lost
        with open("/dev/full", "w") as full:
            self.assertEqual(self.run_limited(["check", library], stdout=full), (0, ""))

    def test_a_full_disk_fails_every_file_output_and_keeps_the_old_file(self):
        self.start()
        second = self.picture("second.png", 16, 8, [(p + 7) % 15 for p in tools.base_pixels()])
        library = self.path("a.tlb")
        for name in ("old.gif", "old.png", "old.gpl", "old.hex", "old.html"):
            self.write(name, b"the old file")
        os.mkdir(self.path("out"))
        self.write("out/sheet.png", b"the old sheet")
        self.ok("unpack", library, self.path("sources"))
        sources = sorted(os.listdir(self.path("sources")))
        before = self.read("a.tlb")
        cases = [
            (["add", library, second], library),
            (["copy", library, "1"], library),
            (["new", self.path("b.tlb"), second], self.path("b.tlb")),
            (["gif", library, self.path("old.gif")], self.path("old.gif")),
            (["thumbnail", library, self.path("old.png")], self.path("old.png")),
            (["palette", library, self.path("old.gpl")], self.path("old.gpl")),
            (["palette", library, self.path("old.hex")], self.path("old.hex")),
            (["export", library, self.path("out")], self.path("out/frame-001.png")),
            (["export", library, self.path("out"), "--sheet"], self.path("out/sheet.png")),
            (["html", library, self.path("old.html")], self.path("old.html")),
            (["unpack", library, self.path("sources")], self.path("sources/frame-001.png")),
            (["build", self.path("sources/library.json"), self.path("b.tlb")], self.path("b.tlb")),
        ]
        for words, file in cases:
            with self.subTest(words=words):
                code, err = self.run_limited(words, limit=48)
                self.assert_one_line(code, err, "tlbtool: %s: Can't write (File too large)" % file, words)
        self.assertEqual(self.read("a.tlb"), before)
        self.assertFalse(os.path.exists(self.path("b.tlb")))
        for name in ("old.gif", "old.png", "old.gpl", "old.hex", "old.html"):
            self.assertEqual(self.read(name), b"the old file")
        self.assertEqual(os.listdir(self.path("out")), ["sheet.png"])
        self.assertEqual(self.read("out/sheet.png"), b"the old sheet")
        self.assertEqual(sorted(os.listdir(self.path("sources"))), sources)
        self.assertEqual(sorted(os.listdir(self.root)), ["a.tlb", "base.png", "old.gif", "old.gpl", "old.hex",
                                                         "old.html", "old.png", "out", "second.png", "sources"])
        # written into a device that is full
        for words in (["gif", library, "/dev/full"], ["thumbnail", library, "/dev/full"],
                      ["palette", library, "/dev/full", "--format", "hex"]):
            with self.subTest(words=words):
                code, err = self.run_limited(words)
                self.assert_one_line(code, err, "tlbtool: /dev/full: Can't write (No space left on device)", words)

    def test_a_lost_standard_error_fails_a_run_that_had_something_to_say(self):
        self.write("p.png", tools.png_bytes(18, 4, [x % 15 for x in range(72)], tools.PALETTE))
        with open("/dev/full", "w") as full:
            # the library is made, but the note that its last 2 columns are left out is lost
            code, _ = self.run_limited(["new", self.path("a.tlb"), self.path("p.png")], stderr=full)
            self.assertEqual(code, tools.REFUSED)
            self.assertEqual(self.library().entry_count, 2)
            # nothing to say, nothing lost
            self.assertEqual(self.run_limited(["cut", self.path("a.tlb")], stderr=full)[0], 0)


class ExportAsOne(LimitedRun):
    def make(self):
        """a.tlb of 4 frames of 64 x 32 whose third exports to a much larger PNG than the others (noise), and an
        earlier export of another library of 5 frames in out/, beside a file of the user's."""
        noise = random.Random(29)
        base = [(x // 8 + y // 8) % 15 for y in range(32) for x in range(64)]
        pictures = [base, [(p + 1) % 15 if i < 64 else p for i, p in enumerate(base)],
                    [noise.randrange(15) for _ in base], [(p + 2) % 15 if i < 128 else p for i, p in enumerate(base)]]
        for number, pixels in enumerate(pictures):
            self.picture("f%d.png" % number, 64, 32, pixels)
        self.ok("new", self.path("other.tlb"), self.path("f0.png"))
        for _ in range(4):
            self.ok("add", self.path("other.tlb"), self.path("f1.png"))
        self.ok("export", self.path("other.tlb"), self.path("out"))
        self.write("out/notes.txt", b"mine")
        self.ok("new", self.path("a.tlb"), self.path("f0.png"))
        for number in (1, 2, 3):
            self.ok("add", self.path("a.tlb"), self.path("f%d.png" % number))
        self.ok("export", self.path("a.tlb"), self.path("fresh"))
        return [os.path.getsize(self.path("fresh/frame-%03d.png" % n)) for n in (1, 2, 3, 4)]

    def test_a_failure_in_the_middle_leaves_the_folder_as_it_was(self):
        sizes = self.make()
        self.assertLess(max(sizes[0], sizes[1], sizes[3]) + 256, sizes[2], sizes)
        out = self.path("out")
        before = folder_state(out)
        self.assertEqual(sorted(before), ["frame-%03d.png" % n for n in range(1, 6)] + ["notes.txt"])
        library = self.path("a.tlb")

        def protect():
            os.chmod(os.path.join(out, "frame-003.png"), 0o444)

        def unprotect():
            os.chmod(os.path.join(out, "frame-003.png"), 0o644)

        cases = [
            ("a disk full at frame 3", None, None, (sizes[0] + sizes[2]) // 2,
             "tlbtool: %s/frame-003.png: Can't write (File too large)" % out),
            ("frame 3 write-protected", protect, unprotect, None,
             "tlbtool: %s/frame-003.png: Can't create (write-protected)" % out),
        ]
        for what, prepare, restore, limit, line in cases:
            with self.subTest(what):
                if prepare:
                    prepare()
                expected = folder_state(out)
                code, err = self.run_limited(["export", library, out], limit=limit)
                self.assertEqual(code, tools.REFUSED, err)
                self.assertEqual(err.splitlines(), [line])
                self.assertEqual(folder_state(out), expected)
                if restore:
                    restore()
        # a folder where frame 4 should go is refused before any frame takes its name
        os.rename(os.path.join(out, "frame-004.png"), os.path.join(out, "kept.png"))
        os.mkdir(os.path.join(out, "frame-004.png"))
        expected = folder_state(out)
        code, err = self.run_limited(["export", library, out])
        self.assertEqual(code, tools.REFUSED, err)
        self.assertEqual(err.splitlines(), ["tlbtool: %s/frame-004.png: Can't write (Is a directory)" % out])
        self.assertEqual(folder_state(out), expected)
        os.rmdir(os.path.join(out, "frame-004.png"))
        os.rename(os.path.join(out, "kept.png"), os.path.join(out, "frame-004.png"))
        self.assertEqual(folder_state(out), before)
        # once it can be written, every frame is new, the fifth left by the longer library goes, and nothing else
        self.ok("export", library, out)
        after = folder_state(out)
        self.assertEqual(sorted(after), ["frame-%03d.png" % n for n in range(1, 5)] + ["notes.txt"])
        for n in range(1, 5):
            self.assertEqual(after["frame-%03d.png" % n][0], self.read("fresh/frame-%03d.png" % n))
        self.assertEqual(after["notes.txt"], before["notes.txt"])

    def test_a_sheet_and_its_layout_are_written_as_one(self):
        self.make()
        out = self.path("out")
        # other.tlb's flat sheet is small and its layout of 5 frames larger: a disk full between the two
        self.ok("export", self.path("other.tlb"), self.path("fresh"), "--sheet")
        image, layout = (os.path.getsize(self.path("fresh/sheet.%s" % kind)) for kind in ("png", "json"))
        self.assertLess(image + 64, layout, (image, layout))
        self.ok("export", self.path("a.tlb"), out, "--sheet")
        before = folder_state(out)
        code, err = self.run_limited(["export", self.path("other.tlb"), out, "--sheet"], limit=(image + layout) // 2)
        self.assertEqual(code, tools.REFUSED, err)
        self.assertEqual(err.splitlines(), ["tlbtool: %s/sheet.json: Can't write (File too large)" % out])
        self.assertEqual(folder_state(out), before)

if __name__ == "__main__":
    unittest.main()
