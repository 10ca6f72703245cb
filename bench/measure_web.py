#!/usr/bin/env python3
"""What the web player costs: the size of tlb.wasm; what a tlbtool html page
holds beyond its library; the reader's draw of the same frames as wasm (in
Node) against the native reader at -O2; the player's whole timer event in
Node; and the time from a page's load to its first frame in headless
Chromium.

The libraries: 320 x 200 frames, sprite-like (a shaded disc, a flat block,
a band of literals and one of noise on colour 0), in every method: bases of
method 16, 18 and 21, each with a delta frame (23: spots changed all
over) and the sprite moved by 6 pixels (which the encoder stores as it
finds smallest), a mapped frame after the 21 base, and a reference (25); a library of 100
such frames (for the pages alone); and the reader's test library inplace.tlb. bench/web_draw.c is compiled from one
source natively with cc -O2 (as x86-64 games build it, with the reader's
SSE2 row loops, and with TLB_NO_SSE2, its plain C), and as wasm with the flags
of tlb.wasm (the plain C path, as tlb.wasm is built), with -msimd128 (what
clang vectorises of it), and with the reader's SSE2 loops on wasm SIMD128
(bench/wasm_sse2/: what such loops in the reader would give a wasm build).

    bench/measure_web.py --build build-release
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..")
sys.path.insert(0, os.path.join(SOURCE, "tests", "tools"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "web"))
from pictures import png_bytes  # noqa: E402
import chromium  # noqa: E402

WIDTH, HEIGHT = 320, 200
MAGENTA = (255, 0, 255)
PALETTE = [((i * 37) % 256, (i * 91) % 256, (i * 53) % 256) for i in range(200)] + [MAGENTA] + [(0, 0, 0)] * 55
WASM_FLAGS = ["--target=wasm32-wasi", "-O2", "-std=c99", "-mbulk-memory", "-nostartfiles", "-Wl,--no-entry",
              "-Wl,--strip-all", "-Wl,--max-memory=536870912"]


def sprite(shift):
    """Colour 0 around a shaded disc, a flat block, a band of literals and one of noise (indexes 1 to 200)."""
    pixels, seed = [], 12345
    for y in range(HEIGHT):
        for x in range(WIDTH):
            dx, dy = x - 100 - shift, y - 90
            if dx * dx + dy * dy < 3600:
                pixels.append(20 + (dx * dx + dy * dy) // 400)
            elif 180 < x < 300 and 20 < y < 120:
                pixels.append(40 + y // 10)
            elif 150 <= y < 170:
                pixels.append(1 + (x // 2 + shift) % 64)
            elif 170 <= y < 190:
                seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
                pixels.append(1 + (seed >> 16) % 199)
            else:
                pixels.append(0)
    return pixels


def make_libraries(tlbtool, directory):
    def run(*words):
        subprocess.run([tlbtool, *map(str, words)], cwd=directory, check=True, capture_output=True)

    changed = sprite(0)  # spots all over: a delta frame, not a smaller box
    for y in range(3, HEIGHT, 14):
        for x in range(5, WIDTH, 23):
            changed[y * WIDTH + x] = 100 + (x + y) % 50
    for name, pixels in (("s0", sprite(0)), ("changed", changed), ("s6", sprite(6))):
        with open(os.path.join(directory, name + ".png"), "wb") as f:
            f.write(png_bytes(WIDTH, HEIGHT, pixels, PALETTE))
    names = []
    for method in (16, 18, 21):
        name = f"m{method}.tlb"
        run("new", name, "s0.png", "--method", method, "--palette-start", 0, "--disp", "160,100")
        run("add", name, "changed.png")
        run("add", name, "s6.png")
        if method == 21:
            run("add", name, "s6.png", "--method", 21)
        run("copy", name, 1)
        run("cycle", name, "A", 20, 9, 1)
        run("cycle", name, "B", 41, 10, 3, "backwards")
        names.append(name)
    # the most frames a library holds: 99 more moved sprites from one sheet, for the page's load
    cells = [sprite(2 * (k % 40)) for k in range(1, 100)]
    with open(os.path.join(directory, "sheet.png"), "wb") as f:
        f.write(png_bytes(WIDTH, HEIGHT * len(cells), [p for cell in cells for p in cell], PALETTE))
    run("new", "big.tlb", "s0.png", "--method", 16, "--palette-start", 0, "--disp", "160,100")
    run("add", "big.tlb", "sheet.png", "--grid", f"{WIDTH},{HEIGHT}")
    run("cycle", "big.tlb", "A", 20, 9, 1)
    return names + ["big.tlb"]


def native_draws(library, directory, reps, plain):
    binary = os.path.join(directory, "web_draw" + ("-plain" if plain else ""))
    if not os.path.exists(binary):
        subprocess.run(["cc", "-O2", "-std=c99", "-D_POSIX_C_SOURCE=199309L", *(["-DTLB_NO_SSE2"] if plain else []),
                        "-I", SOURCE, "-o", binary, os.path.join(HERE, "web_draw.c")], check=True)
    out = subprocess.run([binary, library, str(reps)], check=True, capture_output=True, text=True).stdout
    return {(int(i), int(t)): (int(m), float(ns), int(sum)) for i, m, t, ns, sum in
            (line.split() for line in out.splitlines())}


NODE_DRAWS = r"""
import { readFileSync } from 'node:fs';
const [wasmPath, libraryPath, reps] = process.argv.slice(2);
const { instance } = await WebAssembly.instantiate(readFileSync(wasmPath), {});
const web = instance.exports;
const bytes = readFileSync(libraryPath);
const at = web.web_reserve(bytes.length);  // first: it may grow the memory
new Uint8Array(web.memory.buffer, at, bytes.length).set(bytes);
const count = web.web_open(bytes.length);
const results = [];
for (let index = 0; index < count; index++)
  for (const transparent of [0, 1]) {
    let best = Infinity;
    let sum = 0;
    for (let round = 0; round < 5; round++) {
      const start = performance.now();
      sum = (sum + web.web_draw(index, Number(reps), transparent)) >>> 0;
      best = Math.min(best, performance.now() - start);
    }
    results.push([index, web.web_method(index), transparent, best / reps * 1e6, sum]);
  }
console.log(JSON.stringify(results));
"""

NODE_EVENTS = r"""
import { readFileSync } from 'node:fs';
const [modulePath, wasmPath, libraryPath] = process.argv.slice(2);
const { TlbPlayer } = await import(modulePath);
const player = await TlbPlayer.create(readFileSync(wasmPath));
player.load(readFileSync(libraryPath));
const time = (events) => {
  let best = Infinity;
  for (let round = 0; round < 5; round++) {
    player.seek(0);
    const start = performance.now();
    for (const event of events) { player.seek(event); player.imageData(); }
    best = Math.min(best, (performance.now() - start) / events.length);
  }
  return best * 1e3;
};
const steps = Array.from({ length: 200 }, (_, k) => 128 * (k + 1));
const cycling = Array.from({ length: 2000 }, (_, k) => k + 1).filter((event) => event % 128 !== 0);
console.log(JSON.stringify({ step: time(steps), cycle: time(cycling) }));
"""


WASM_VARIANTS = {
    "plain": [],
    "simd128": ["-msimd128"],
    "sse2 loops": ["-msimd128", "-D__SSE2__", "-I", os.path.join(HERE, "wasm_sse2")],
}


def wasm_draws(library, directory, reps, variant):
    wasm = os.path.join(directory, f"web_draw-{variant.replace(' ', '-')}.wasm")
    if not os.path.exists(wasm):
        subprocess.run(["clang", *WASM_FLAGS, *WASM_VARIANTS[variant], "-I", SOURCE, "-o", wasm,
                        os.path.join(HERE, "web_draw.c")], check=True)
    script = os.path.join(directory, "draws.mjs")
    with open(script, "w") as f:
        f.write(NODE_DRAWS)
    out = subprocess.run(["node", script, wasm, library, str(reps)], check=True, capture_output=True, text=True)
    return {(i, t): (m, ns, sum) for i, m, t, ns, sum in json.loads(out.stdout)}


def player_events(build, library, directory):
    script = os.path.join(directory, "events.mjs")
    with open(script, "w") as f:
        f.write(NODE_EVENTS)
    package = os.path.join(build, "web", "package")
    out = subprocess.run(["node", script, "file://" + os.path.join(package, "tlb-player.js"),
                          os.path.join(package, "tlb.wasm"), library], check=True, capture_output=True, text=True)
    return json.loads(out.stdout)


def first_frames(pages, profiles, runs):
    """Milliseconds from navigation start to the first frame drawn, per page: the median of runs loads."""
    times = {}
    with chromium.Browser(profiles) as browser:
        tab = browser.page()
        for page in pages:
            samples = []
            for _ in range(runs):
                tab.navigate("about:blank")
                tab.wait_for("location.href === 'about:blank'")
                tab.navigate("file://" + page)
                samples.append(float(tab.wait_for("document.documentElement.dataset.firstFrameMs")))
            times[page] = statistics.median(samples)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build-release")
    parser.add_argument("--reps", type=int, default=2000)
    parser.add_argument("--runs", type=int, default=7, help="page loads per page for the first frame")
    arguments = parser.parse_args()
    build = os.path.abspath(arguments.build)
    tlbtool = os.path.join(build, "tools", "tlbtool")
    wasm = os.path.join(build, "web", "package", "tlb.wasm")
    with tempfile.TemporaryDirectory(prefix="morvek-web-bench-") as directory:
        names = make_libraries(tlbtool, directory)
        libraries = [os.path.join(directory, name) for name in names]
        libraries.append(os.path.join(SOURCE, "tests", "data", "reader", "inplace.tlb"))

        print(f"tlb.wasm: {os.path.getsize(wasm)} bytes")
        print("\ntlbtool html page overhead (page bytes minus library bytes; minus its base64):")
        pages = []
        for library in libraries:
            page = os.path.join(directory, os.path.basename(library) + ".html")
            subprocess.run([tlbtool, "html", library, page], check=True)
            pages.append(page)
            size, page_size = os.path.getsize(library), os.path.getsize(page)
            print(f"  {os.path.basename(library):12} library {size:7d}  page {page_size:7d}  "
                  f"overhead {page_size - size:6d}  beyond base64 {page_size - (size + 2) // 3 * 4:6d}")

        print(f"\nreader draw of each frame into the 320 x 200 box, ns a draw (best of 5 x {arguments.reps});")
        print("ratios to the native SSE2 build, [to its plain C]:")
        print("  library     frame method kind        native  plain C |  wasm  ratio         "
              "simd128  ratio | sse2 loops ratio")
        ratios = {variant: [] for variant in WASM_VARIANTS}
        plain_ratios = []
        for library in libraries[:3]:
            native = native_draws(library, directory, arguments.reps, plain=False)
            plain = native_draws(library, directory, arguments.reps, plain=True)
            builds = {variant: wasm_draws(library, directory, arguments.reps, variant) for variant in WASM_VARIANTS}
            for (index, transparent), (method, ns, sum) in sorted(native.items()):
                plain_ns = plain[index, transparent][1]
                for other in (plain, *builds.values()):
                    assert other[index, transparent][2] == sum, ("every build draws the same", library, index)
                cells = []
                for variant in WASM_VARIANTS:
                    wasm_ns = builds[variant][index, transparent][1]
                    ratios[variant].append(wasm_ns / ns)
                    cells.append((wasm_ns, wasm_ns / ns))
                plain_ratios.append(builds["plain"][index, transparent][1] / plain_ns)
                kind = "over first" if transparent else "opaque"
                print(f"  {os.path.basename(library):11} {index + 1:5} {method:6} {kind:10} {ns:7.0f} {plain_ns:8.0f} |"
                      f" {cells[0][0]:6.0f} {cells[0][1]:5.2f}x [{plain_ratios[-1]:4.2f}x]"
                      f" {cells[1][0]:7.0f} {cells[1][1]:5.2f}x | {cells[2][0]:7.0f} {cells[2][1]:5.2f}x")
        for variant, values in ratios.items():
            print(f"  wasm {variant} / native SSE2: median {statistics.median(values):.2f}x, "
                  f"{min(values):.2f}x to {max(values):.2f}x")
        print(f"  wasm plain / native plain C: median {statistics.median(plain_ratios):.2f}x, "
              f"{min(plain_ratios):.2f}x to {max(plain_ratios):.2f}x")

        print("\nthe player's timer event in Node (seek + imageData), microseconds:")
        for library in libraries:
            event = player_events(build, library, directory)
            print(f"  {os.path.basename(library):12} a frame step {event['step']:7.1f}   "
                  f"a cycling event {event['cycle']:7.1f}")

        print(f"\npage load to first frame in headless Chromium, ms (median of {arguments.runs}):")
        started = time.monotonic()
        for page, ms in first_frames(pages, os.path.join(build, "web-profiles"), arguments.runs).items():
            print(f"  {os.path.basename(page):17} {ms:6.1f}")
        print(f"  ({time.monotonic() - started:.1f} s for all loads)")


if __name__ == "__main__":
    main()
