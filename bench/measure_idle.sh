#!/usr/bin/env bash
# What a waiting editor costs, measured at scale 1 on a private 640x480 Xvfb
# and at scale 2 on a 1920x1080 one, each beside bench/idle_floor (a minimal
# program on the same library with an 8-bit window of the same size, 640x480
# or 1280x960, that only sleeps): CPU while waiting with no preview and no
# cycling (target <= 1.5x the floor), CPU with a two-frame preview and one
# range cycling at period 1 (target <= 3x), the time from start to the menu bar
# on the screen (target < 200 ms) and the resident memory (target < 20 MB).
#
# Usage: bench/measure_idle.sh [SECONDS [SCALES]]   (default 10 s per CPU
# measurement, scales "1 2")
# Builds a Release tree in build-bench (or $MORVEK_BENCH_BUILD).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVEK_BENCH_BUILD:-$root/build-bench}
seconds=${1:-10}
scales=${2:-1 2}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORVEK_BENCH=ON -DMORVEK_TESTS=OFF >"$build.log" 2>&1 || {
  cat "$build.log"; exit 1; }
cmake --build "$build" -j4 --target morvek idle_floor tlbtool >>"$build.log" 2>&1 || { tail -40 "$build.log"; exit 1; }

work=$(mktemp -d /tmp/morvek-bench-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

for scale in $scales; do
screen=640x480x24
[ "$scale" -gt 1 ] && screen=$((640 * scale + 640))x$((480 * scale + 120))x24
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
pids+=($xvfb)
read -r -t 10 number <&3
export DISPLAY=":$number"
echo "scale $scale on a ${screen%x24} screen:"

SCALE="$scale" MORVEK="$build/editor/morvek" FLOOR="$build/bench/idle_floor" TLBTOOL="$build/tools/tlbtool" \
SECONDS_EACH="$seconds" WORK="$work" python3 - <<'PY'
import ctypes, ctypes.util, math, os, statistics, struct, subprocess, sys, time, zlib

MORVEK, FLOOR, TLBTOOL = os.environ["MORVEK"], os.environ["FLOOR"], os.environ["TLBTOOL"]
SECONDS, WORK = float(os.environ["SECONDS_EACH"]), os.environ["WORK"]
S = int(os.environ["SCALE"])
TICK = os.sysconf("SC_CLK_TCK")

x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(display)


def bar_shown():
    """White text pixels of the " Edit" title in the menu bar (x 40..79, y 0..9)."""
    image = x11.XGetImage(display, root, 40 * S, 0, 40 * S, 10 * S, 0xFFFFFFFF, 2)
    if not image:
        return False
    white = sum(1 for y in range(0, 10 * S, S) for x in range(0, 40 * S, S)
                if x11.XGetPixel(image, x, y) & 0xFFFFFF == 0xFFFFFF)
    x11.XDestroyImage(image)
    return white > 10


def swatch_painted(colour):
    """The palette grid's cell of a colour is not black once a library is loaded."""
    x, y = 27 * (colour % 16) + 13, 224 + 16 * (colour // 16) + 2
    image = x11.XGetImage(display, root, x * S, y * S, 1, 1, 0xFFFFFFFF, 2)
    painted = x11.XGetPixel(image, 0, 0) & 0xFFFFFF != 0
    x11.XDestroyImage(image)
    return painted


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def memory(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0]) / 1024
    return values


def cpu_share(pid, seconds):
    start_cpu, start = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return 100 * (cpu_seconds(pid) - start_cpu) / (time.monotonic() - start)


def start_morvek():
    began = time.monotonic()
    program = subprocess.Popen([MORVEK, "--scale", str(S)], cwd=WORK, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    while not bar_shown():
        if time.monotonic() - began > 10:
            raise SystemExit("the menu bar did not appear")
        time.sleep(0.001)
    return program, 1000 * (time.monotonic() - began)


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def press(x, y, hold=0.1):
    xdotool("mousemove", x * S, y * S)
    time.sleep(0.15)
    xdotool("mousedown", 1)
    time.sleep(hold)
    xdotool("mouseup", 1)
    time.sleep(0.1)


def png(path, width, height, pixels, palette):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(pixels[y * width:(y + 1) * width]) for y in range(height))
    blob = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
    blob += chunk(b"PLTE", b"".join(bytes(c) for c in palette)) + chunk(b"IDAT", zlib.compress(rows))
    blob += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(blob)


def kill(program):
    program.terminate()
    try:
        program.wait(5)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()


# a two-frame library with range A cycling at period 1
palette = [(int(127 + 120 * math.sin(i / 2.4)), int(127 + 120 * math.sin(i / 2.4 + 2.1)), 60 + 10 * i)
           for i in range(15)] + [(255, 0, 255)] + [(0, 0, 0)] * 240
for name, shift in (("one.png", 0), ("two.png", 5)):
    png(os.path.join(WORK, name), 96, 64,
        [int(math.hypot(x - 48 - shift, y - 32) / 3) % 15 for y in range(64) for x in range(96)], palette)
library = os.path.join(WORK, "busy.tlb")
subprocess.run([TLBTOOL, "new", library, os.path.join(WORK, "one.png")], check=True, stdout=subprocess.DEVNULL)
subprocess.run([TLBTOOL, "add", library, os.path.join(WORK, "two.png"), "--cut", "0,0,96,64", "--disp", "0,0"],
               check=True, stdout=subprocess.DEVNULL)
subprocess.run([TLBTOOL, "cycle", library, "A", "242", "8", "1"], check=True, stdout=subprocess.DEVNULL)

floor = subprocess.Popen([FLOOR, "0", str(640 * S), str(480 * S)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(2)
floor_cpu = cpu_share(floor.pid, SECONDS)
floor_memory = memory(floor.pid)
kill(floor)

startups = []
for _ in range(5):
    program, startup = start_morvek()
    startups.append(startup)
    kill(program)

program, _ = start_morvek()
xdotool("mousemove", 600 * S, 400 * S)
time.sleep(2)
idle_cpu = cpu_share(program.pid, SECONDS)
idle_memory = memory(program.pid)

# Reuse busy.tlb through the menu and the file selector
xdotool("mousemove", 40 * S, 5 * S)
time.sleep(0.4)
press(60, 23)
time.sleep(0.8)
for key in ("Escape",):
    xdotool("key", key)
xdotool("type", "--delay", "40", "busy.tlb")
xdotool("key", "Return")
time.sleep(0.3)
xdotool("key", "Return")
time.sleep(0.5)
xdotool("mousemove", 600 * S, 400 * S)
time.sleep(2)
if not swatch_painted(241):
    raise SystemExit("Reuse of busy.tlb did not happen")
busy_cpu = cpu_share(program.pid, SECONDS)
busy_memory = memory(program.pid)
kill(program)

median_startup = statistics.median(startups)
print(f"CPU, floor (idle_floor, {640 * S}x{480 * S}):        {floor_cpu:5.2f} % of a core")
print(f"CPU, morvek waiting, nothing to animate:  {idle_cpu:5.2f} %  = {idle_cpu / floor_cpu:4.2f} x floor (target <= 1.5)")
print(f"CPU, morvek, 2-frame preview + range at period 1: {busy_cpu:5.2f} %  = {busy_cpu / floor_cpu:4.2f} x floor (target <= 3)")
print(f"start to menu bar: median {median_startup:.0f} ms of {', '.join(f'{s:.0f}' for s in startups)} (target < 200)")
print(f"resident memory: morvek waiting {idle_memory['VmRSS']:.1f} MB, animating {busy_memory['VmRSS']:.1f} MB, "
      f"peak {busy_memory['VmHWM']:.1f} MB (target < 20); floor {floor_memory['VmRSS']:.1f} MB")
PY
kill "$xvfb" 2>/dev/null || true
done
