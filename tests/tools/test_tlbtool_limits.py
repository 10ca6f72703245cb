"""tlbtool on what it must not read whole or write at once: devices, pipes and
files over the bound are refused with one line before they are read, a
picture piped in without end holds no more than the bound, and writers of one
library running at the same time lose none of their updates."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_tlbtool as tools  # noqa: E402


# Runs the words with standard input from a program (or a file), and prints
# tlbtool's peak memory in KiB after its exit status and its stderr.
MEASURE_PIPED = ("import resource, subprocess, sys\n"
                 "source = subprocess.Popen(sys.argv[1].split(), stdout=subprocess.PIPE)\n"
                 "done = subprocess.run(sys.argv[2:], stdin=source.stdout, stdout=subprocess.DEVNULL,\n"
                 "                      stderr=subprocess.PIPE, text=True)\n"
                 "source.kill()\n"
                 "source.wait()\n"
                 "peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss\n"
                 "print(done.returncode, peak, done.stderr, end='')\n")
MIB = 1024  # KiB


class LimitsTest(tools.ToolTest):
    def test_devices_pipes_and_files_over_the_bound_are_refused_unread(self):
        library = self.path("a.tlb")
        os.mkfifo(self.path("pipe.png"))  # no writer: reading it would wait for ever
        with open(self.path("big.png"), "wb") as big:
            big.truncate(1 << 30)  # sparse: a gigabyte that takes no room
        self.start()
        before = self.read("a.tlb")
        cases = [
            ("/dev/zero", ["check", "/dev/zero"], "Can't open (not a file)"),
            (self.path("pipe.png"), ["add", library, self.path("pipe.png")], "(not a file)"),
            (self.path("pipe.png"), ["info", self.path("pipe.png")], "(not a file)"),
            (self.path("big.png"), ["add", library, self.path("big.png")], "(larger than 256 MiB)"),
            (self.path("big.png"), ["new", self.path("b.tlb"), self.path("big.png")], "(larger than 256 MiB)"),
        ]
        for file, words, contains in cases:
            with self.subTest(words=words):
                started = time.time()
                self.refused(file, *words, contains=contains)
                self.assertLess(time.time() - started, 2)
                self.assertEqual(self.read("a.tlb"), before)
        self.assertFalse(os.path.exists(self.path("b.tlb")))

    def piped(self, source, *words):
        # freed memory is not held back for reuse checks, so that the peak is the program's own
        env = dict(self.env, ASAN_OPTIONS=self.env.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=0")
        done = subprocess.run([sys.executable, "-c", MEASURE_PIPED, source, tools.TLBTOOL, *words],
                              capture_output=True, text=True, timeout=120, env=env)
        code, peak, err = done.stdout.split(" ", 2)
        return int(code), int(peak), err

    def test_a_picture_piped_in_without_end_holds_no_more_than_the_bound(self):
        self.start()
        before = self.read("a.tlb")
        # what the same command takes for a small piped picture: the program itself
        code, small_peak, err = self.piped("cat " + self.path("base.png"), "add", self.path("a.tlb"), "-")
        self.assertEqual((code, err), (0, ""))
        self.ok("cut", self.path("a.tlb"))
        code, peak, err = self.piped("yes", "add", self.path("a.tlb"), "-")
        self.assertEqual(code, 1, err)
        self.assertEqual(err, "tlbtool: standard input: Can't open (larger than 256 MiB)\n")
        self.assertEqual(self.read("a.tlb"), before)
        # the bound and one read's block, never a copy made while growing
        self.assertLess(peak - small_peak, 256 * MIB + 8 * MIB, (small_peak, peak))
        if not tools.sanitized():
            self.assertLess(peak, 300 * MIB, peak)

    def test_every_reader_of_a_library_names_the_same_reason(self):
        os.mkdir(self.path("folder.tlb"))
        os.mkfifo(self.path("pipe.tlb"))
        with open(self.path("big.tlb"), "wb") as big:
            big.truncate(1 << 30)
        faults = [
            ("missing.tlb", "Can't open (No such file or directory)"),
            ("folder.tlb", "Can't open (not a file)"),
            ("pipe.tlb", "Can't open (not a file)"),
            ("big.tlb", "Can't open (larger than 256 MiB)"),
        ]
        for name, reason in faults:
            library = self.path(name)
            for words in (["info", library], ["check", library], ["export", library, self.path("out")],
                          ["gif", library, self.path("out.gif")], ["cut", library]):
                with self.subTest(library=name, command=words[0]):
                    line = self.refused(library, *words)
                    self.assertEqual(line, "tlbtool: %s: %s" % (library, reason))
        self.assertFalse(os.path.exists(self.path("out")))
        self.assertFalse(os.path.exists(self.path("out.gif")))

    def test_writers_at_the_same_time_lose_no_update(self):
        self.start()
        second = self.picture("second.png", 16, 8, [(p + 3) % 15 for p in tools.base_pixels()])
        library = self.path("a.tlb")
        words = [["add", library, second], ["copy", library, "1"]] * 4
        runs = [subprocess.Popen([tools.TLBTOOL, *w], stdout=subprocess.PIPE, stderr=subprocess.PIPE) for w in words]
        for run, w in zip(runs, words):
            out, err = run.communicate(timeout=60)
            self.assertEqual((run.returncode, err), (0, b""), w)
        self.assertEqual(self.library().entry_count - 1, 1 + len(words))
        self.assertEqual(self.leftovers(), [])


if __name__ == "__main__":
    if not os.path.exists(tools.TLBTOOL):
        sys.exit("tlbtool not built: " + tools.TLBTOOL)
    unittest.main()
