"""tlbplay, the player built on the game reader, in its own X server: frame 1
where the editor's preview draws it, pixel for pixel against tlbtool's export
of it (also scaled), the next frame over it at the preview's pace, a cycling
colour rotating on the screen, q and Escape quitting, and bad arguments and
files refused with one line, and both tlbplay and the editor exiting 1 with
one line, never crashing, where no window can be opened."""
import os
import secrets
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import harness  # noqa: E402
from pictures import Library, Png, png_bytes  # noqa: E402

MAGENTA = (255, 0, 255)
# 15 colours, then magenta: 16 library colours from hardware colour 240.
PALETTE = [(30 + 14 * i, 220 - 13 * i, (61 * i) % 256) for i in range(15)] + [MAGENTA] + [(0, 0, 0)] * 240
START = 240
W, H = 48, 20
DISP = (10, 4)  # frame 1's hot spot: the preview puts its top-left at (24 - 10, 28 - 4)
ORIGIN = (24, 28)


def stripes():
    return [(x // 4 + y // 5) % 15 for y in range(H) for x in range(W)]


def shown(rgb8):
    """What the screen shows for an 8-bit colour stored in the 6-bit palette."""
    return tuple((c >> 2) * 255 // 63 for c in rgb8)


def near(a, b, tolerance=5):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def tlbtool(*words):
    done = subprocess.run([harness.binary("tlbtool"), *map(str, words)], capture_output=True, text=True)
    assert done.returncode == 0, (words, done.stderr)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Made:
    """A library made with tlbtool in a scratch directory, and its frames as
    tlbtool export writes them: decoded alone (raw) and as the preview shows
    them in place."""

    def __init__(self, frames, ranges=()):
        self.directory = harness.temp_dir()
        self.path = os.path.join(self.directory, "play.tlb")
        for number, pixels in enumerate(frames):
            picture = os.path.join(self.directory, "frame%d.png" % number)
            with open(picture, "wb") as f:
                f.write(png_bytes(W, H, pixels, PALETTE))
            if number == 0:
                tlbtool("new", self.path, picture, "--disp", "%d,%d" % DISP)
            else:
                tlbtool("add", self.path, picture)
        for letter, first, length, period, direction in ranges:
            tlbtool("cycle", self.path, letter, first, length, period, direction)
        self.library = Library(read(self.path))
        tlbtool("export", self.path, os.path.join(self.directory, "raw"), "--raw")
        tlbtool("export", self.path, os.path.join(self.directory, "shown"))

    def frame(self, number, raw=True):
        return Png(read(os.path.join(self.directory, "raw" if raw else "shown", "frame-%03d.png" % number)))

    def top_left(self):
        """Where the preview draws frame 1's top-left pixel."""
        record = self.library.record(0)
        return ORIGIN[0] - record["x_disp"], max(ORIGIN[1] - record["y_disp"], 12)


class Player:
    """tlbplay on a library in a private X server, with its own HOME."""

    def __init__(self, name, made, *options, width=640, height=480):
        home = harness.temp_dir()
        self.session = harness.Session(name, width, height)
        self.session.start([harness.binary("tlbplay"), made.path, *options],
                           env={"HOME": home, "XDG_STATE_HOME": os.path.join(home, "state"),
                                "ASAN_OPTIONS": "detect_leaks=0"})

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.session.close()


def matches(screen, picture, left, top, scale=1):
    """True when the screen shows picture with its top-left at (left, top)."""
    for y in range(picture.height):
        for x in range(picture.width):
            want = shown(picture.palette[picture.pixels[y * picture.width + x]])
            if not near(screen.pixel(scale * (left + x), scale * (top + y)), want):
                return False
            if scale > 1 and not near(screen.pixel(scale * (left + x) + scale - 1, scale * (top + y) + scale - 1),
                                      want):
                return False
    return True


def test_frame_one_then_the_preview_in_place():
    base = stripes()
    second = list(base)
    for x, y in ((3, 2), (21, 6), (22, 6), (25, 8), (30, 11), (44, 17)):
        second[y * W + x] = 14 - base[y * W + x]
    made = Made([base, second])
    assert made.library.record(1)["method"] == 23  # drawn over frame 1, its 0 pixels left out
    frame_one, frame_two = made.frame(1), made.frame(2, raw=False)
    left, top = made.top_left()
    assert (left, top) == (14, 24)
    with Player("tlbplay-preview", made) as player:
        session = player.session
        screen = session.wait_for(lambda s: matches(s, frame_one, left, top), what="frame 1")
        session.screenshot("frame-1")
        # the window names the player and its library, and its class is the player's
        window = session.wait_window(title="^tlbplay - ")
        named = subprocess.run(["xprop", "-id", window, "WM_CLASS", "WM_NAME"], env=session.env, check=True,
                               capture_output=True, text=True).stdout.splitlines()
        assert named == ['WM_CLASS(STRING) = "tlbplay", "tlbplay"',
                         f'WM_NAME(STRING) = "tlbplay - {os.path.basename(made.path)}"'], named
        # nothing is drawn outside the frame
        assert screen.count((0, 0, 0), 0, 0, 639, top - 1) == 640 * top
        assert screen.count((0, 0, 0), left + W, top, 639, top + H - 1) == (640 - left - W) * H
        # in place the preview goes 1, 2, 1, 2, ... a step every 128 timer events of 10 ms
        seen = []
        deadline = time.time() + 12
        while len(seen) < 3 and time.time() < deadline:
            screen = session.screenshot()
            shows = 2 if matches(screen, frame_two, left, top) else 1 if matches(screen, frame_one, left, top) else 0
            if shows and (not seen or seen[-1][0] != shows):
                seen.append((shows, time.time()))
            time.sleep(0.05)  # a pause between two looks; the frames are what is awaited
        session.screenshot("frame-2")
        assert [shows for shows, _ in seen] == [1, 2, 1], seen
        interval = seen[2][1] - seen[1][1]
        assert 0.9 < interval < 4.0, interval
        session.key("q")
        assert session.wait_exit() == 0


def test_a_cycling_colour_rotates():
    made = Made([stripes()], ranges=[("A", 242, 4, 3, "forwards")])
    frame = made.frame(1)
    left, top = made.top_left()

    def point(index):
        """A screen point of frame 1 showing hardware colour index."""
        at = frame.pixels.index(index)
        return left + at % W, top + at // W

    cycled = [point(c) for c in range(242, 246)]
    still = point(247)
    originals = [shown(PALETTE[c - START]) for c in range(242, 246)]
    rotations = [originals[k:] + originals[:k] for k in range(4)]
    with Player("tlbplay-cycle", made) as player:
        session = player.session
        session.wait_for(lambda s: s.pixel(*still) != (0, 0, 0), what="frame 1")
        colours_seen = set()
        for _ in range(12):
            screen = session.screenshot()
            now = [screen.pixel(*p) for p in cycled]
            assert any(all(near(a, b) for a, b in zip(now, r)) for r in rotations), now
            assert near(screen.pixel(*still), shown(PALETTE[247 - START]))
            colours_seen.add(now[0])
            time.sleep(0.07)  # samples spread over several cycling steps
        session.screenshot("cycling")
        assert len(colours_seen) >= 2, "colour 242 rotates"
        session.key("Escape")
        assert session.wait_exit() == 0


def test_scaled_window():
    made = Made([stripes()])
    left, top = made.top_left()
    with Player("tlbplay-scale", made, "--scale", "2", width=1920, height=1080) as player:
        session = player.session
        session.wait_for(lambda s: matches(s, made.frame(1), left, top, scale=2), what="frame 1 at twice its size")
        session.screenshot("scale-2")
        session.key("q")
        assert session.wait_exit() == 0


def test_bad_arguments_and_files():
    made = Made([stripes()])
    play = harness.binary("tlbplay")
    not_a_library = os.path.join(made.directory, "frame0.png")
    cases = [
        ([], 2, "usage: tlbplay LIB [--scale N]"),
        ([made.path, made.path], 2, "usage: tlbplay LIB [--scale N]"),
        ([made.path, "--scale"], 2, "usage: tlbplay LIB [--scale N]"),
        ([made.path, "--scale", "0"], 2, "usage: tlbplay LIB [--scale N]"),
        ([made.path, "--scale", "2x"], 2, "usage: tlbplay LIB [--scale N]"),
        ([made.path, "--speed", "2"], 2, "usage: tlbplay LIB [--scale N]"),
        ([os.path.join(made.directory, "missing.tlb")], 1, "tlbplay: %s: cannot be read"
         % os.path.join(made.directory, "missing.tlb")),
        ([not_a_library], 1, "tlbplay: %s: not a tile library" % not_a_library),
        ([made.directory], 1, "tlbplay: %s: cannot be read" % made.directory),
    ]
    cut = os.path.join(made.directory, "cut.tlb")
    with open(cut, "wb") as f:
        f.write(read(made.path)[:-1])
    cases.append(([cut], 1, "tlbplay: %s: file shorter than its offsets" % cut))
    # only a regular file is read, and one of at most 256 MiB: a device, a pipe nobody writes and a big file are
    # refused at once
    fifo = os.path.join(made.directory, "pipe.tlb")
    os.mkfifo(fifo)
    big = os.path.join(made.directory, "big.tlb")
    with open(big, "wb") as f:
        f.truncate(300 << 20)
    cases += [(["/dev/zero"], 1, "tlbplay: /dev/zero: cannot be read (not a file)"),
              ([fifo], 1, "tlbplay: %s: cannot be read (not a file)" % fifo),
              ([big], 1, "tlbplay: %s: cannot be read (larger than 256 MiB)" % big)]
    for words, status, line in cases:
        done = subprocess.run([play, *words], capture_output=True, text=True, timeout=10,
                              env=dict(os.environ, DISPLAY=":0.99", ASAN_OPTIONS="detect_leaks=0"))
        assert done.returncode == status, (words, done.returncode, done.stderr)
        assert done.stdout == "", words
        lines = done.stderr.splitlines()
        assert len(lines) == 1 and lines[0].startswith(line), (words, done.stderr)


class RefusingDisplay:
    """An X server that lets in only clients holding its cookie, which the programs are not given."""

    def __init__(self):
        self.directory = tempfile.mkdtemp(prefix="morvek-auth-")
        self.cookies = os.path.join(self.directory, "cookies")
        cookie = secrets.token_bytes(16)
        # one entry of an authority file: any address, any display, the cookie
        field = lambda data: struct.pack(">H", len(data)) + data  # noqa: E731
        with open(self.cookies, "wb") as file:
            file.write(struct.pack(">H", 0xFFFF) + field(b"") + field(b"") + field(b"MIT-MAGIC-COOKIE-1") +
                       field(cookie))
        read_fd, write_fd = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-auth", self.cookies, "-screen", "0",
                                        "640x480x24", "-nolisten", "tcp"], pass_fds=(write_fd,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd, "rb") as pipe:
            number = pipe.readline().strip()
        assert number, "Xvfb did not start"
        self.display = ":" + number.decode()

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=10)
        for name in os.listdir(self.directory):
            os.remove(os.path.join(self.directory, name))
        os.rmdir(self.directory)


def unserved_display():
    """A display number no X server has a socket for."""
    number = 900
    while os.path.exists("/tmp/.X11-unix/X%d" % number) or os.path.exists("/tmp/.X%d-lock" % number):
        number += 1
    return ":%d" % number


def test_no_window_is_one_line_and_status_1():
    made = Made([stripes()])
    refusing = RefusingDisplay()
    nobody = unserved_display()
    start = "cannot start the graphics library (is an X display available?)"
    programs = [
        ("tlbplay", [harness.binary("tlbplay"), made.path],
         {None: ": DISPLAY is not set", nobody: ": cannot connect to the display " + nobody,
          refusing.display: ": Authorization required"}),
        # the editor words it as it always has, and gives the server's reason when there is one
        ("morvek", [harness.binary("morvek")], {None: "", nobody: "", refusing.display: ": Authorization required"}),
    ]
    try:
        for name, argv, reasons in programs:
            for display, reason in reasons.items():
                env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0",
                           XAUTHORITY=os.path.join(refusing.directory, "none"))
                env.pop("DISPLAY", None)
                if display:
                    env["DISPLAY"] = display
                done = subprocess.run(argv, capture_output=True, text=True, timeout=30, env=env)
                what = (name, display, done.returncode, done.stderr)
                assert done.returncode == 1, what
                assert done.stdout == "", what
                assert done.stderr.count("\n") == 1, what
                assert done.stderr.startswith("%s: %s%s" % (name, start, reason)), what
                if not reason:
                    assert done.stderr == "%s: %s\n" % (name, start), what
    finally:
        refusing.close()


if __name__ == "__main__":
    harness.run_tests([test_frame_one_then_the_preview_in_place, test_a_cycling_colour_rotates, test_scaled_window,
                       test_bad_arguments_and_files, test_no_window_is_one_line_and_status_1])
