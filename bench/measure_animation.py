#!/usr/bin/env python3
"""What the editor costs while it waits and while it plays a busy library.

The editor runs beside three others, each on its own Xvfb of the same size,
and the CPU time of each client and of its X server is read together from
/proc over the same seconds:

  the floor        bench/idle_floor: an Allegro program that opens an 8-bit
                   window of the editor's size and only rests
  the SDL2 window  bench/sdl_anchor rest: an SDL2 window of that size that
                   shows its picture once and waits with a 10 ms timeout
  the SDL2 program bench/sdl_anchor busy: the busy job done as a good SDL2
                   game does it (an 8-bit screen, the software renderer on the
                   window's framebuffer, a streaming texture, 3 ranges turned
                   every 10 ms, 50 presents a second)

in two cases:

  idle   the editor waits with no library: nothing to animate
  busy   the editor plays a library of 8 frames of 192x160 with 48 colours in
         use and 3 ranges of 16 colours cycling at period 1

at scales 1, 2 and 4 (screens of 640x480, 1920x1080 and 3840x2160), each run
on fresh servers. The editor waiting is held against the floor and the SDL2
window, the editor playing against the floor and the SDL2 program. A run
also times the start to the menu bar beside the start of a truecolour floor
(the same Allegro program in the desktop's depth) to its first picture, and
reads the private memory (smaps_rollup) and the resident memory (VmRSS) of
the editor and the floor. Ratios are editor / anchor; min, median and max
over the runs.

    bench/measure_animation.py                 # 10 s per measurement, 3 runs
    bench/measure_animation.py --seconds 20 --runs 5 --scales 1,4
    bench/measure_animation.py --quick         # a smoke run of a few seconds

Builds a Release tree in build-bench (or --build DIR; --no-build uses it as
it is). The floor and the SDL2 anchors come from the same tree, or from the
tree given with --anchors (to hold an older editor against today's anchors).
"""
import argparse
import ctypes
import ctypes.util
import glob
import math
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCREENS = {1: (640, 480), 2: (1920, 1080), 4: (3840, 2160)}
FRAME_WIDTH, FRAME_HEIGHT, FRAMES = 192, 160, 8
COLOURS, RANGE_LENGTH = 48, 16
TICK = os.sysconf("SC_CLK_TCK")


# [SECTION] The busy library


def write_png(path, width, height, pixels, palette):
    """A palette PNG of 8 bits per pixel."""

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = b"".join(b"\0" + bytes(pixels[y * width:(y + 1) * width]) for y in range(height))
    blob = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
    blob += chunk(b"PLTE", b"".join(bytes(c) for c in palette)) + chunk(b"IDAT", zlib.compress(rows))
    blob += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(blob)


def frame_pixels(frame):
    """Rings round a centre that moves with the frame; each ring band walks
    through one of the three ranges of 16, so every pixel cycles."""
    cx = FRAME_WIDTH / 2 + 40 * math.cos(frame * math.pi / 4)
    cy = FRAME_HEIGHT / 2 + 30 * math.sin(frame * math.pi / 4)
    pixels = []
    for y in range(FRAME_HEIGHT):
        for x in range(FRAME_WIDTH):
            distance = math.hypot(x - cx, y - cy)
            band = int(distance / 24) % 3
            pixels.append(band * RANGE_LENGTH + int(distance / 1.5) % RANGE_LENGTH)
    return pixels


def make_library(tlbtool, work):
    """busy.tlb: frame 1 from base.png, frames 2 to 8 from a sheet of 7 cells;
    colours 0..47 before magenta land at hardware colours 208..255."""
    palette = []
    for index in range(COLOURS):
        hue = 2 * math.pi * index / RANGE_LENGTH + index // RANGE_LENGTH
        palette.append((int(130 + 120 * math.sin(hue)), int(130 + 120 * math.sin(hue + 2.1)),
                        int(130 + 120 * math.sin(hue + 4.2))))
    palette += [(255, 0, 255)] + [(0, 0, 0)] * (255 - COLOURS)
    write_png(os.path.join(work, "base.png"), FRAME_WIDTH, FRAME_HEIGHT, frame_pixels(0), palette)
    sheet_width = FRAME_WIDTH * (FRAMES - 1)
    frames = [frame_pixels(n) for n in range(1, FRAMES)]
    sheet = [frames[x // FRAME_WIDTH][y * FRAME_WIDTH + x % FRAME_WIDTH]
             for y in range(FRAME_HEIGHT) for x in range(sheet_width)]
    write_png(os.path.join(work, "sheet.png"), sheet_width, FRAME_HEIGHT, sheet, palette)
    library = os.path.join(work, "busy.tlb")
    first = 256 - COLOURS
    steps = [["new", library, os.path.join(work, "base.png")],
             ["add", library, os.path.join(work, "sheet.png"), "--grid", f"{FRAME_WIDTH},{FRAME_HEIGHT}"]]
    steps += [["cycle", library, letter, str(first + n * RANGE_LENGTH), str(RANGE_LENGTH), "1"]
              for n, letter in enumerate("ABC")]
    for step in steps:
        subprocess.run([tlbtool, *step], check=True, stdout=subprocess.DEVNULL)
    info = subprocess.run([tlbtool, "info", library], check=True, capture_output=True, text=True).stdout
    if f"frame count: {FRAMES}\n" not in info:
        raise SystemExit("tlbtool did not make the busy library:\n" + info)
    return library


# [SECTION] X servers and the screen


class Display:
    """One private Xvfb and a connection to it for reading its pixels."""

    x11 = None

    def __init__(self, width, height):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                                        "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise SystemExit("Xvfb did not start")
        self.name = f":{number}"
        self.environment = dict(os.environ, DISPLAY=self.name)
        self.environment.pop("MORVEK_SCALE", None)
        x11 = Display.library()
        self.connection = x11.XOpenDisplay(self.name.encode())
        if not self.connection:
            raise SystemExit(f"cannot open display {self.name}")
        self.root = x11.XDefaultRootWindow(self.connection)

    @classmethod
    def library(cls):
        if cls.x11 is None:
            x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
            x11.XOpenDisplay.restype = ctypes.c_void_p
            x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
            x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
            x11.XDefaultRootWindow.restype = ctypes.c_ulong
            x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
            x11.XGetImage.restype = ctypes.c_void_p
            x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                      ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
            x11.XGetPixel.restype = ctypes.c_ulong
            x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
            x11.XDestroyImage.argtypes = [ctypes.c_void_p]
            cls.x11 = x11
        return cls.x11

    def white_count(self, x, y, width, height, step):
        """White pixels in a box, reading every step-th pixel of each row."""
        x11 = Display.library()
        image = x11.XGetImage(self.connection, self.root, x, y, width, height, 0xFFFFFFFF, 2)
        if not image:
            return 0
        count = sum(1 for row in range(0, height, step) for column in range(0, width, step)
                    if x11.XGetPixel(image, column, row) & 0xFFFFFF == 0xFFFFFF)
        x11.XDestroyImage(image)
        return count

    def pixel(self, x, y):
        x11 = Display.library()
        image = x11.XGetImage(self.connection, self.root, x, y, 1, 1, 0xFFFFFFFF, 2)
        value = x11.XGetPixel(image, 0, 0) & 0xFFFFFF
        x11.XDestroyImage(image)
        return value

    def xdotool(self, *words):
        subprocess.run(["xdotool", *map(str, words)], env=self.environment, check=True)

    def close(self):
        Display.library().XCloseDisplay(self.connection)
        stop(self.server)


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def top_band_shown(display, scale):
    """White text of the " Edit" title in the editor's menu bar (x 40..79,
    y 0..9 of its screen), which the floor's white band covers too."""
    return display.white_count(40 * scale, 0, 40 * scale, 10 * scale, scale) > 10


def swatch_painted(display, scale, colour):
    """The palette grid's cell of a colour is not black once a library is in."""
    x, y = 27 * (colour % 16) + 13, 224 + 16 * (colour // 16) + 2
    return display.pixel(x * scale, y * scale) != 0


# [SECTION] CPU time and memory from /proc


def cpu_seconds(pid):
    """Time on a CPU of every thread of a process: schedstat's nanoseconds
    where the kernel keeps them, else stat's clock ticks."""
    total, found = 0, False
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
                found = True
        except (OSError, ValueError, IndexError):
            pass
    if found:
        return total / 1e9
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def private_megabytes(pid):
    """Private_Clean + Private_Dirty of smaps_rollup, in MiB."""
    total = 0
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("Private_Clean", "Private_Dirty"):
                total += int(rest.split()[0])
    return total / 1024


def resident_megabytes(pid):
    """VmRSS of /proc/PID/status (shared pages the process touched too), in MiB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def memory_of(pid):
    return {"private": private_megabytes(pid), "resident": resident_megabytes(pid)}


def measure_together(pairs, seconds):
    """CPU share (% of one core) of each (client, server) pid pair over the
    same seconds: a list of (client, server) shares."""
    pids = [pid for pair in pairs for pid in pair]
    before, start = [cpu_seconds(pid) for pid in pids], time.monotonic()
    time.sleep(seconds)
    after, elapsed = [cpu_seconds(pid) for pid in pids], time.monotonic() - start
    shares = [100 * (b - a) / elapsed for a, b in zip(before, after)]
    return [(shares[2 * i], shares[2 * i + 1]) for i in range(len(pairs))]


# [SECTION] One run


class Programs:
    def __init__(self, build, anchors, work, library):
        self.morvek = os.path.join(build, "editor", "morvek")
        self.floor = os.path.join(anchors, "bench", "idle_floor")
        self.sdl = os.path.join(anchors, "bench", "sdl_anchor")
        self.work = work
        self.library = library


def start(command, display, cwd):
    environment = dict(display.environment, HOME=cwd, XDG_STATE_HOME=os.path.join(cwd, "state"))
    return subprocess.Popen(command, cwd=cwd, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def start_both(programs, floor_display, editor_display, scale, width, height):
    """Starts the truecolour floor and the editor at once; milliseconds until
    each shows its top band."""
    began = time.monotonic()
    floor = start([programs.floor, "0", str(width), str(height), "0"], floor_display, programs.work)
    editor = start([programs.morvek, "--scale", str(scale)], editor_display, programs.work)
    times = {}
    while len(times) < 2:
        for key, display in (("floor", floor_display), ("editor", editor_display)):
            if key not in times and top_band_shown(display, scale):
                times[key] = 1000 * (time.monotonic() - began)
        if time.monotonic() - began > 20:
            stop(floor)
            stop(editor)
            raise SystemExit(f"no picture within 20 s at scale {scale}: {sorted(times)} shown")
        time.sleep(0.001)
    return floor, editor, times["floor"], times["editor"]


def reuse_busy_library(display, scale):
    """Reuse busy.tlb from the keyboard: r, empty the name field, the name,
    Return to show it, Return to choose it; then wait until its colours reach
    the palette grid."""
    display.xdotool("key", "r")
    time.sleep(0.5)
    display.xdotool("key", "Escape")
    display.xdotool("type", "--delay", "30", "busy.tlb")
    display.xdotool("key", "Return")
    time.sleep(0.3)
    display.xdotool("key", "Return")
    deadline = time.monotonic() + 10
    while not swatch_painted(display, scale, 256 - COLOURS + 1):
        if time.monotonic() > deadline:
            raise SystemExit(f"Reuse of busy.tlb did not happen at scale {scale}")
        time.sleep(0.05)


def one_run(programs, scale, seconds, settle):
    """CPU shares as (client, server) pairs: idle and busy give the floor's, the
    editor's and the SDL2 anchor's of that case (the window at rest, the busy
    program)."""
    width, height = SCREENS[scale]
    window_width, window_height = 640 * scale, 480 * scale
    displays = [Display(width, height) for _ in range(4)]
    floor_display, editor_display, rest_display, busy_display = displays
    running = []
    try:
        floor, editor, floor_start, editor_start = start_both(programs, floor_display, editor_display, scale,
                                                              window_width, window_height)
        running += [floor, editor]
        stop(floor)
        floor = start([programs.floor, "0", str(window_width), str(window_height)], floor_display, programs.work)
        sdl_rest = start([programs.sdl, "rest", str(scale)], rest_display, programs.work)
        sdl_busy = start([programs.sdl, "busy", str(scale)], busy_display, programs.work)
        running += [floor, sdl_rest, sdl_busy]
        for display in displays:
            display.xdotool("mousemove", 600 * scale, 400 * scale)
        time.sleep(settle)
        pairs = [(process.pid, display.server.pid)
                 for process, display in ((floor, floor_display), (editor, editor_display),
                                          (sdl_rest, rest_display), (sdl_busy, busy_display))]
        shares = measure_together(pairs, seconds)
        idle = [shares[0], shares[1], shares[2]]
        memory = {"floor": memory_of(floor.pid), "idle": memory_of(editor.pid)}
        reuse_busy_library(editor_display, scale)
        editor_display.xdotool("mousemove", 600 * scale, 400 * scale)
        time.sleep(settle)
        shares = measure_together(pairs, seconds)
        busy = [shares[0], shares[1], shares[3]]
        memory["busy"] = memory_of(editor.pid)
        for process, name in ((sdl_rest, "SDL2 window"), (sdl_busy, "SDL2 program")):
            if process.poll() is not None:
                raise SystemExit(f"the {name} ended with status {process.returncode} at scale {scale}")
        return {"idle": idle, "busy": busy, "start": (floor_start, editor_start), "memory": memory}
    finally:
        for process in running:
            stop(process)
        for display in displays:
            display.close()


# [SECTION] The table


def spread(values, digits=2, suffix="x"):
    low, middle, high = min(values), statistics.median(values), max(values)
    return f"{low:.{digits}f}/{middle:.{digits}f}/{high:.{digits}f}{suffix}"


TARGETS = {  # (case, anchor): scale -> the most editor / anchor may be
    ("idle", "floor"): {1: 0.5, 4: 0.5},
    ("busy", "floor"): {1: 1.2, 4: 2.0},
    ("busy", "sdl"): {1: 1.0, 2: 1.0, 4: 1.0},
    ("start", "floor"): {1: 1.1, 4: 1.0},
    ("resident", "floor"): {4: 1.2},
}


def goal(key, scale):
    target = TARGETS.get(key, {}).get(scale)
    return f" (target <= {target}x)" if target else ""


def both(share):
    return share[0] + share[1]


def ratios(runs, case, anchor, part=both):
    """editor / anchor of a case for each run; anchor 0 is the floor, 2 the SDL2 anchor."""
    return [part(r[case][1]) / part(r[case][anchor]) if part(r[case][anchor]) else math.inf for r in runs]


def report(scale, runs):
    width, height = SCREENS[scale]
    print(f"scale {scale}: window {640 * scale}x{480 * scale} on {width}x{height} screens, {len(runs)} runs "
          "(min/median/max)")
    anchors = {"idle": "the SDL2 window at rest", "busy": "the SDL2 program"}
    for case in ("idle", "busy"):
        client, server = (lambda share: share[0]), (lambda share: share[1])
        print(f"  {case}: client+server {spread(ratios(runs, case, 0))} the floor{goal((case, 'floor'), scale)}; "
              f"client {spread(ratios(runs, case, 0, client))}, server {spread(ratios(runs, case, 0, server))}")
        print(f"        client+server {spread(ratios(runs, case, 2))} {anchors[case]}{goal((case, 'sdl'), scale)}; "
              f"client {spread(ratios(runs, case, 2, client))}, server {spread(ratios(runs, case, 2, server))}")
        median = {name: statistics.median(both(r[case][k]) for r in runs) for k, name in enumerate("fes")}
        print(f"        median CPU: floor {median['f']:.2f} %, editor {median['e']:.2f} % "
              f"(client {statistics.median(r[case][1][0] for r in runs):.2f} %, "
              f"server {statistics.median(r[case][1][1] for r in runs):.2f} %), "
              f"{anchors[case]} {median['s']:.2f} % of one core")
    floor_starts = [r["start"][0] for r in runs]
    editor_starts = [r["start"][1] for r in runs]
    start_ratios = [e / f for f, e in zip(floor_starts, editor_starts)]
    print(f"  start to menu bar: editor {spread(editor_starts, 0, ' ms')}, truecolour floor "
          f"{spread(floor_starts, 0, ' ms')}, ratio {spread(start_ratios)}{goal(('start', 'floor'), scale)}")
    for kind in ("private", "resident"):
        of = lambda state: [r["memory"][state][kind] for r in runs]  # noqa: E731
        playing = [b / f for b, f in zip(of("busy"), of("floor"))]
        print(f"  {kind} memory: editor waiting {spread(of('idle'), 1, ' MiB')}, "
              f"playing {spread(of('busy'), 1, ' MiB')}; floor {spread(of('floor'), 1, ' MiB')}; "
              f"playing {spread(playing)} the floor{goal((kind, 'floor'), scale)}")
    sys.stdout.flush()


def build_tree(build):
    log = build + ".log"
    with open(log, "w") as out:
        for command in (["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DMORVEK_BENCH=ON",
                         "-DMORVEK_TESTS=OFF"],
                        ["cmake", "--build", build, "-j4", "--target", "morvek", "idle_floor", "sdl_anchor",
                         "tlbtool"]):
            if subprocess.run(command, stdout=out, stderr=subprocess.STDOUT).returncode != 0:
                with open(log) as f:
                    sys.stderr.write(f.read()[-4000:])
                raise SystemExit("the build failed")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=float, default=10, help="length of each CPU measurement (10)")
    parser.add_argument("--runs", type=int, default=3, help="runs per scale (3)")
    parser.add_argument("--scales", default="1,2,4", help="comma-separated, from 1, 2 and 4 (1,2,4)")
    parser.add_argument("--settle", type=float, default=2, help="seconds to wait before measuring (2)")
    parser.add_argument("--build", default=os.environ.get("MORVEK_BENCH_BUILD", os.path.join(ROOT, "build-bench")))
    parser.add_argument("--no-build", action="store_true", help="use the build tree as it is")
    parser.add_argument("--anchors", help="the build tree of the floor and the SDL2 anchors (the --build tree)")
    parser.add_argument("--quick", action="store_true", help="smoke run: scale 1, 1 run of 1 s")
    arguments = parser.parse_args()
    if arguments.quick:
        arguments.seconds, arguments.runs, arguments.settle, arguments.scales = 1, 1, 0.5, "1"
    scales = [int(word) for word in arguments.scales.split(",")]
    if any(scale not in SCREENS for scale in scales) or arguments.runs < 1 or arguments.seconds <= 0:
        parser.error("scales come from 1, 2 and 4; runs and seconds are positive")
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is not installed")
    build = os.path.abspath(arguments.build)
    if not arguments.no_build:
        build_tree(build)
    anchors = os.path.abspath(arguments.anchors or build)
    work = tempfile.mkdtemp(prefix="morvek-bench-")
    try:
        library = make_library(os.path.join(build, "tools", "tlbtool"), work)
        programs = Programs(build, anchors, work, library)
        print(f"{os.cpu_count()} CPUs, load {os.getloadavg()[0]:.2f}; {arguments.seconds:g} s per measurement")
        for scale in scales:
            report(scale, [one_run(programs, scale, arguments.seconds, arguments.settle)
                           for _ in range(arguments.runs)])
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
