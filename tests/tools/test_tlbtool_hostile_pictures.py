"""Hostile pictures of at most 1 MiB, made here: GIF screens padded far past
their frames, LZW bombs (one frame, 36 frames past a 4 x 4 screen, frames
restored to the previous on the largest screen composed), frames outside
their screen, many frames with colour maps of their own, 45,000 frames of
one pixel, 8192 x 8192 zlib bombs of every PNG colour type and a PCX of
runs. Each goes
through new, add and new --all-frames, cut to 0,0,64,64: the exit status,
at most one line (exactly one when refused, naming the reason), the library
unchanged when refused, and the child's peak memory and CPU time measured
(getrusage) against 64 MiB and 2 s.

Under AddressSanitizer (a build configured with MORVEK_SANITIZE) the bounds
are scaled: the sanitizer keeps a shadow byte for every 8 it watches and
runs our own loops (not libpng's, zlib's or giflib's) some 2-3 times slower,
so memory may be 9/8 of 64 MiB plus what the sanitizer itself holds in a run
that reads no picture (measured with --version), and time 4 times 2 s;
freed memory is not held back for reuse checks (quarantine off), so that the
peak is the program's."""
import os
import random
import struct
import subprocess
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_tlbtool as tools  # noqa: E402
from pictures import png_bytes  # noqa: E402

# Runs the words, tlbtool's stdout dropped; prints the child's peak memory in KiB and CPU seconds.
MEASURE = ("import resource, subprocess, sys\n"
           "code = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL).returncode\n"
           "usage = resource.getrusage(resource.RUSAGE_CHILDREN)\n"
           "print(usage.ru_maxrss, usage.ru_utime + usage.ru_stime)\n"
           "sys.exit(code)\n")
MEMORY_KIB = 64 * 1024
SECONDS = 2.0
MIB = 1 << 20


# [SECTION] GIF, written byte by byte

def sub_blocks(data):
    out = bytearray()
    for at in range(0, len(data), 255):
        part = data[at:at + 255]
        out.append(len(part))
        out += part
    out.append(0)
    return bytes(out)


def pack_codes(codes):
    out, bits, held = bytearray(), 0, 0
    for code, width in codes:
        bits |= code << held
        held += width
        while held >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            held -= 8
    if held:
        out.append(bits & 0xFF)
    return out


def lzw(indexes, min_size=2):
    """LZW data (code size and sub-blocks) of indexes, as an encoder writes them."""
    clear = 1 << min_size
    width, codes = min_size + 1, [(clear, min_size + 1)]
    table, next_code, run = {bytes([i]): i for i in range(clear)}, clear + 2, b""
    for index in indexes:
        longer = run + bytes([index])
        if longer in table:
            run = longer
            continue
        codes.append((table[run], width))
        if next_code < 4096:
            table[longer] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        run = bytes([index])
    codes.append((table[run], width))
    codes.append((clear + 1, width))
    return bytes([min_size]) + sub_blocks(pack_codes(codes))


def lzw_bomb(count, min_size=2):
    """LZW data of count pixels of index 0: each code one pixel longer than
    the last until the table is full, then the longest again and again."""
    clear = 1 << min_size
    end = clear + 1
    width, codes = min_size + 1, [(clear, min_size + 1)]
    next_code, longest, left = end + 1, 1, count
    while left > 0:
        length = min(longest, left)
        codes.append((0 if length == 1 else end + 1 + length - 2, width))
        left -= length
        if next_code < 4096:
            next_code += 1
            longest = max(longest, length + 1)
            if next_code > (1 << width) and width < 12:
                width += 1
    codes.append((end, width))
    return bytes([min_size]) + sub_blocks(pack_codes(codes))


def colour_table(colours):
    size = max(1, (len(colours) - 1).bit_length())
    table = b"".join(bytes(c) for c in colours)
    return size, table + bytes(3 * (1 << size) - len(table))


def gif(screen, frames, colours=((0, 0, 0), (85, 85, 85), (170, 170, 170), (255, 255, 255)), comment=0):
    """frames: dicts of left, top, width, height, data and, when they have
    them, colours (a map of their own), interlaced and disposal."""
    size, table = colour_table(colours)
    out = b"GIF89a" + struct.pack("<HHBBB", screen[0], screen[1], 0x80 | (size - 1), 0, 0) + table
    if comment:
        out += b"\x21\xfe" + sub_blocks(bytes(comment))
    for frame in frames:
        out += b"\x21\xf9\x04" + bytes([frame.get("disposal", 0) << 2]) + b"\x02\x00\x00\x00"
        flags, local = 0x40 if frame.get("interlaced") else 0, b""
        if frame.get("colours"):
            local_size, local = colour_table(frame["colours"])
            flags |= 0x80 | (local_size - 1)
        out += b"," + struct.pack("<HHHHB", frame["left"], frame["top"], frame["width"], frame["height"], flags)
        out += local + frame["data"]
    return out + b";"


# [SECTION] PNG and PCX

def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def zero_stream(total):
    """A zlib stream of total zero bytes, deflate's best: 1 MiB blocks, each
    flushed whole so that the same bytes stand for every one."""
    block = bytes(MIB)
    deflater = zlib.compressobj(9)
    first = deflater.compress(block) + deflater.flush(zlib.Z_FULL_FLUSH)
    again = deflater.compress(block) + deflater.flush(zlib.Z_FULL_FLUSH)
    whole, rest = divmod(total, MIB)
    tail = deflater.compress(bytes(rest)) + deflater.flush()
    # Adler-32 of zeros: its first sum stays 1, its second counts the bytes
    return first + again * (whole - 1) + tail[:-4] + struct.pack(">I", (total % 65521) << 16 | 1)


def zero_png(side, colour_type):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    header = chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, colour_type, 0, 0, 0))
    palette = chunk(b"PLTE", bytes([0, 0, 0, 255, 255, 255])) if colour_type == 3 else b""
    return (b"\x89PNG\r\n\x1a\n" + header + palette + chunk(b"IDAT", zero_stream((side * channels + 1) * side)) +
            chunk(b"IEND", b""))


def pcx_of_runs(width, height):
    header = bytearray(128)
    header[0:4] = bytes([10, 5, 1, 8])
    struct.pack_into("<HHHH", header, 4, 0, 0, width - 1, height - 1)
    header[65] = 1
    struct.pack_into("<H", header, 66, width)
    whole, rest = divmod(width, 63)
    row = bytes([0xC0 | 63, 0]) * whole + (bytes([0xC0 | rest, 0]) if rest else b"")
    return bytes(header) + row * height + b"\x0c" + bytes(768)


# [SECTION] The table

def hostile_pictures():
    """(name, bytes, expected) with expected an (exit status, words of the
    line) for each of new, add and new --all-frames."""
    rng = random.Random(29)
    taken = (0, None)

    def refused(words):
        return (1, words)

    one_pixel = lzw([1])
    scattered = [dict(left=i % 64, top=i // 64, width=1, height=1, data=one_pixel) for i in range(100)]

    def own_frames(count, side, seed_colours):
        frames = []
        for k in range(count):
            colours = [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(4)]
            if seed_colours:
                colours = [(40 * c, 255 - 30 * c, k % 256) for c in range(4)]
            frames.append(dict(left=0, top=0, width=side, height=side, colours=colours,
                               data=lzw([rng.randrange(4) for _ in range(side * side)])))
        return frames

    bomb = dict(left=0, top=0, width=8192, height=8192)
    pictures = [
        ("100 one-pixel frames on a screen padded to 8192 x 8192 by a comment",
         gif((8192, 8192), scattered, comment=20000),
         [refused("more than its 200 bytes of image data can fill")] * 3),
        ("own colour maps on a padded 8192 x 8192 screen", gif((8192, 8192), own_frames(16, 64, True)),
         [taken] * 3),
        ("an LZW bomb of 8192 x 8192", gif((8192, 8192), [dict(bomb, data=lzw_bomb(8192 * 8192))]), [taken] * 3),
        ("36 LZW bombs past a 4 x 4 screen", gif((4, 4), [dict(bomb, data=lzw_bomb(8192 * 8192))] * 36),
         [taken] * 3),
        ("36 interlaced LZW bombs past a 64 x 64 screen",
         gif((64, 64), [dict(bomb, interlaced=True, data=lzw_bomb(8192 * 8192))] * 36),
         [taken, taken, refused("need more than 134217728 pixels decoded")]),
        ("LZW bombs restored to the previous frame on the largest screen composed, 2048 x 2048",
         gif((2048, 2048), [dict(left=0, top=0, width=2048, height=2048, disposal=3,
                                 data=lzw_bomb(2048 * 2048))] * 3), [taken] * 3),
        ("a frame wholly outside its screen",
         gif((64, 64), [dict(left=0, top=0, width=64, height=64, data=lzw([2] * 4096)),
                        dict(left=300, top=300, width=8, height=8, data=lzw([1] * 64))]),
         [refused("frame 2 lies wholly outside the 64 x 64 screen")] * 3),
        ("100 frames of colour maps of their own on a padded 8192 x 8192 screen",
         gif((8192, 8192), own_frames(100, 32, False)),
         [taken, taken, refused("Too many colours")]),
        ("45000 frames of one pixel", gif((8, 8), [dict(left=k % 8, top=k // 8 % 8, width=1, height=1,
                                                        data=one_pixel) for k in range(45000)]),
         [taken, taken, refused("has 45000 frames; a library holds at most 100")]),
        ("a PCX of 8192 x 3990 in runs", pcx_of_runs(8192, 3990), [taken] * 3),
    ]
    for colour_type, name in ((0, "grey"), (2, "RGB"), (3, "palette"), (4, "grey and alpha"), (6, "RGBA")):
        expected = [taken] * 3
        if colour_type in (4, 6):  # every pixel transparent: New has no colour to take, Add a clear frame
            expected = [refused("shows no colours"), taken, refused("shows no colours")]
        pictures.append(("a zlib bomb of 8192 x 8192 %s" % name, zero_png(8192, colour_type), expected))
    return pictures


class HostilePictures(tools.ToolTest):
    def measured(self, words, env):
        done = subprocess.run([sys.executable, "-c", MEASURE, tools.TLBTOOL, *words], capture_output=True,
                              text=True, timeout=120, env=env)
        peak, seconds = done.stdout.split()[-2:]
        return done.returncode, done.stderr, int(peak), float(seconds)

    def test_each_is_taken_or_refused_in_bounded_time_and_memory(self):
        self.make_library()
        env = dict(self.env)
        memory, seconds = MEMORY_KIB, SECONDS
        if tools.sanitized():
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=0"
            _, _, idle, _ = self.measured(["--version"], env)
            memory, seconds = MEMORY_KIB * 9 // 8 + idle, 4 * SECONDS
        library = self.path("a.tlb")
        before = self.read("a.tlb")
        commands = (("new", ["new", self.path("n.tlb")]), ("add", ["add", library]),
                    ("all frames", ["new", self.path("n.tlb"), "--all-frames"]))
        for name, blob, expected in hostile_pictures():
            self.assertLessEqual(len(blob), MIB, name)
            picture = self.path("hostile")
            self.write("hostile", blob)
            for (command, words), (status, reason) in zip(commands, expected):
                with self.subTest(picture=name, command=command):
                    self.write("n.tlb", before)
                    self.write("a.tlb", before)
                    code, err, peak, used = self.measured([*words, picture, "--cut", "0,0,64,64"], env)
                    lines = err.splitlines()
                    self.assertEqual(code, status, err)
                    self.assertLessEqual(peak, memory, "%s: %d KiB" % (command, peak))
                    self.assertLessEqual(used, seconds, "%s: %.2f s" % (command, used))
                    if status == 0:
                        self.assertLessEqual(len(lines), 1, err)
                        continue
                    self.assertEqual(len(lines), 1, err)
                    self.assertTrue(lines[0].startswith("tlbtool: %s: " % picture), lines[0])
                    self.assertIn(reason, lines[0])
                    self.assertEqual(self.read("n.tlb"), before)
                    self.assertEqual(self.read("a.tlb"), before)

    def make_library(self):
        """a.tlb of 16 greys, black among them, to add to."""
        greys = [(17 * i, 17 * i, 17 * i) for i in range(15)] + [(255, 0, 255)]
        self.write("base.png", png_bytes(16, 16, [i % 15 for i in range(256)], greys))
        done = subprocess.run([tools.TLBTOOL, "new", self.path("a.tlb"), self.path("base.png")],
                              capture_output=True, text=True, env=self.env)
        self.assertEqual(done.returncode, 0, done.stderr)


if __name__ == "__main__":
    unittest.main()
