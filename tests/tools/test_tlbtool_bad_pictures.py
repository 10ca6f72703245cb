"""Pictures that claim more than they hold, each given to new and add: PNGs
of 41 bytes whose chunks claim 2 GiB, a PNG that claims 8192 x 8192 RGBA, a
PCX that claims 32767 x 2048, truncated and outsized GIFs. Each is refused
with one line, the library stays as it was, nothing crashes, and the peak
memory of the run (getrusage of the child) stays near that of a good one."""
import os
import struct
import subprocess
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_tlbtool as tools  # noqa: E402

# Runs the words, tlbtool's stdout dropped, and prints the child's peak memory in KiB.
MEASURE = ("import resource, subprocess, sys\n"
           "code = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL).returncode\n"
           "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n"
           "sys.exit(code)\n")
# What a refused picture may take beyond a good picture's run.
ROOM_KIB = 24 * 1024
SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def ihdr(width, height, depth=8, colour_type=3):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))


def claiming_chunk(kind):
    """41 bytes: a PNG whose chunk after IHDR claims 2 GiB and holds nothing."""
    return SIGNATURE + ihdr(8, 8) + struct.pack(">I", 0x7FFFFFFF) + kind


def gif(width=1, height=1, frame=(1, 1)):
    """A GIF of one pixel, index 0, in a screen of width x height; its frame
    descriptor claims frame."""
    screen = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0) + bytes([0, 0, 0, 255, 255, 255])
    image = b"," + struct.pack("<HHHHB", 0, 0, frame[0], frame[1], 0) + bytes([2, 2, 0x44, 0x01, 0])
    return screen + image + b";"


def bad_pictures():
    huge_idat = SIGNATURE + ihdr(8192, 8192, 8, 6) + chunk(b"IDAT", zlib.compress(b"\0" * 64)) + chunk(b"IEND", b"")
    pcx = bytearray(128)
    pcx[0:4] = bytes([10, 5, 1, 8])
    struct.pack_into("<HHHH", pcx, 4, 0, 0, 32766, 2047)
    pcx[65] = 1
    struct.pack_into("<H", pcx, 66, 32767)
    pcx = bytes(pcx) + bytes([0xC1, 5]) * 10
    good_gif = gif()
    return [
        ("text.png", claiming_chunk(b"tEXt"), "Setjmp?"),
        ("ztxt.png", claiming_chunk(b"zTXt"), "Setjmp?"),
        ("itxt.png", claiming_chunk(b"iTXt"), "Setjmp?"),
        ("splt.png", claiming_chunk(b"sPLT"), "Setjmp?"),
        ("pcal.png", claiming_chunk(b"pCAL"), "Setjmp?"),
        ("iccp.png", claiming_chunk(b"iCCP"), "Setjmp?"),
        ("unknown.png", claiming_chunk(b"zzZz"), "Setjmp?"),
        ("idat.png", claiming_chunk(b"IDAT"), "Setjmp?"),
        ("rgba-8192.png", huge_idat, "claims 8192 x 8192 pixels, more than its"),
        ("wide.pcx", pcx, "claims 32767 x 2048 pixels, more than its 148 bytes can hold"),
        ("truncated.gif", good_gif[:-4], "Damaged GIF picture (ends inside frame 1)"),
        ("zero.gif", gif(0, 0), "Damaged GIF picture (0 x 0 pixels)"),
        ("wide.gif", gif(65535, 1), "Picture too large"),
        ("screen.gif", gif(32767, 2048), "32767 x 2048 pixels, more than its 2 bytes of image data can fill"),
        ("frame.gif", gif(1, 1, (65535, 65535)), "Picture too large"),
    ]


class BadPictures(tools.ToolTest):
    def measured(self, *words):
        done = subprocess.run([sys.executable, "-c", MEASURE, tools.TLBTOOL, *words], capture_output=True,
                              text=True, timeout=60, env=self.env)
        return done.returncode, done.stderr, int(done.stdout.split()[-1])

    def test_each_is_refused_in_one_line_with_little_memory(self):
        self.start()
        before = self.read("a.tlb")
        self.write("good.gif", gif())
        code, err, good_peak = self.measured("new", self.path("good.tlb"), self.path("good.gif"), "--cut", "0,0,4,1")
        self.assertEqual(code, 1, err)  # one pixel is narrower than a frame can be
        for name, blob, reason in bad_pictures():
            self.write(name, blob)
            for words in (["new", self.path("b.tlb")], ["add", self.path("a.tlb")]):
                with self.subTest(picture=name, command=words[0]):
                    code, err, peak = self.measured(*words, self.path(name))
                    self.assertEqual(code, 1, err)
                    lines = err.splitlines()
                    self.assertEqual(len(lines), 1, err)
                    self.assertTrue(lines[0].startswith("tlbtool: %s: " % self.path(name)), lines[0])
                    self.assertIn(reason, lines[0])
                    self.assertLess(peak, good_peak + ROOM_KIB, "%s took %d KiB" % (name, peak))
                    self.assertEqual(self.read("a.tlb"), before)
                    self.assertFalse(os.path.exists(self.path("b.tlb")))


if __name__ == "__main__":
    unittest.main()
