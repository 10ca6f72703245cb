#!/usr/bin/env python3
"""The game reader's speed: bench_codec's reader table over several runs.

Each run is one bench_codec process (the reader compiled as C99 at -O2, once
for each of its row loops: avx2, sse2 and plain c) with 5 repetitions of
every call, whose medians make the run's figures: each call's time as a
multiple of memcpy of the frame's bytes, and each transparent draw's as a
multiple of the same opaque draw. The table gives min, median and max of
those over the runs, on the frames of every method and on the two frames of
short runs, and checks the targets on the best build: planar and mapped at
most 3 x memcpy, run-length and delta on frames of short runs at most 12,
and every transparent draw at most 1.3 x its opaque draw.

    bench/measure_reader.py                    # 3 runs of the tree as it is
    bench/measure_reader.py --runs 5 --before 92d9014

--before REV also builds the tree with reader/tlb.h as it was at REV (the
benchmark itself as it is now) and runs the two in turn, so that both meet
the same load; its best build is its sse2 one, which is what that reader
took wherever SSE2 was there, and its plain c one is shown too. Builds a Release tree in build-bench (or
--build DIR; --no-build uses it as it is).
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CALLS = ["tlb_decode", "tlb_draw/opaque", "tlb_draw/transparent", "tlb_draw_planar/opaque",
         "tlb_draw_planar/transparent"]
# at most this many times memcpy; None: no target but the transparent one
METHODS = {"planar": 3, "mapped": 3, "planar_rle": None, "delta": None, "planar_rle_short": 12, "delta_short": 12}
TRANSPARENT_MOST = 1.3


def build_bench(source, build):
    log = build + ".log"
    with open(log, "w") as out:
        for command in (["cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DMORVEK_BENCH=ON",
                         "-DMORVEK_TESTS=OFF"],
                        ["cmake", "--build", build, "-j4", "--target", "bench_codec"]):
            if subprocess.run(command, stdout=out, stderr=subprocess.STDOUT).returncode != 0:
                with open(log) as f:
                    sys.stderr.write(f.read()[-4000:])
                raise SystemExit("the build failed")
    return os.path.join(build, "bench", "bench_codec")


def tree_with_reader_of(revision, scratch):
    """A copy of the tree as it is, with reader/tlb.h as it was at revision."""
    tree = os.path.join(scratch, "tree")
    archive = subprocess.run(["git", "-C", ROOT, "archive", "HEAD"], capture_output=True, check=True).stdout
    os.makedirs(tree)
    subprocess.run(["tar", "-x", "-C", tree], input=archive, check=True)
    for name in ("bench", "reader", "CMakeLists.txt"):
        # the benchmark as it is in the work tree, not as committed
        path = os.path.join(ROOT, name)
        if os.path.isdir(path):
            shutil.rmtree(os.path.join(tree, name))
            shutil.copytree(path, os.path.join(tree, name))
    header = subprocess.run(["git", "-C", ROOT, "show", revision + ":reader/tlb.h"], capture_output=True, check=True)
    with open(os.path.join(tree, "reader", "tlb.h"), "wb") as out:
        out.write(header.stdout)
    return tree


def one_run(binary):
    """{(call, method, build): (x memcpy, x opaque or None)} of one process."""
    filter_ = "memcpy/|^decode_|^tlb_"
    out = subprocess.run([binary, "--benchmark_filter=" + filter_, "--benchmark_repetitions=5", "--benchmark_min_time=0.1",
                          "--benchmark_report_aggregates_only=true"], capture_output=True, text=True, check=True).stdout
    table = out[out.index("\ngame reader"):]
    figures = {}
    for line in table.splitlines():
        fields = line.split()
        match = re.match(r"^(tlb_\w+(?:/\w+)?)/(\w+)/(\w+)$", fields[0]) if fields else None
        if not match:
            continue
        call, method, build = match.groups()
        opaque = float(fields[5]) if "transparent" in call and len(fields) >= 6 else None
        figures[(call, method, build)] = (float(fields[2]), opaque)
    return figures


def spread(values, digits=2):
    if not values:
        return "-"
    low, mid, high = min(values), statistics.median(values), max(values)
    return f"{mid:.{digits}f} ({low:.{digits}f}-{high:.{digits}f})"


def load_average():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=3, help="bench_codec processes per tree (3)")
    parser.add_argument("--before", metavar="REV", help="also run the reader as it was at REV, in turn")
    parser.add_argument("--build", default=os.path.join(ROOT, "build-bench"), help="build directory (build-bench)")
    parser.add_argument("--no-build", action="store_true", help="use --build as it is")
    args = parser.parse_args()

    binary = os.path.join(args.build, "bench", "bench_codec") if args.no_build else build_bench(ROOT, args.build)
    trees = {"now": binary}
    scratch = tempfile.mkdtemp(prefix="measure-reader-")
    try:
        if args.before:
            trees["before"] = build_bench(tree_with_reader_of(args.before, scratch), os.path.join(scratch, "build"))
        runs = {name: [] for name in trees}
        loads = []
        for _ in range(args.runs):
            for name, path in trees.items():
                loads.append(float(load_average()))
                runs[name].append(one_run(path))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    best = {"now": "avx2" if any(k[2] == "avx2" for k in runs["now"][0]) else "sse2", "before": "sse2"}
    print(f"{args.runs} runs of each tree, in turn; load average {min(loads):.1f} to {max(loads):.1f} "
          f"(15 CPUs shared with other builds)")
    print("x memcpy of the frame's bytes, median (min-max) over the runs; transparent also x its opaque draw\n")
    columns = [("before", "sse2"), ("before", "c")] if "before" in trees else []
    columns += [("now", build) for build in ("avx2", "sse2", "c")]
    header = "| call | method | " + " | ".join(f"{tree} {build}" for tree, build in columns) + " | target |"
    print(header)
    print("|" + "---|" * (header.count("|") - 1))
    missed = []
    for method, most in METHODS.items():
        for call in CALLS:
            cells, met = [], True
            for tree, build in columns:
                values = [run[(call, method, build)] for run in runs[tree] if (call, method, build) in run]
                memcpy = [v[0] for v in values]
                opaque = [v[1] for v in values if v[1] is not None]
                cell = spread(memcpy) + (f"; {spread(opaque)} opaque" if opaque else "")
                cells.append(cell)
                if tree == "now" and build == best["now"] and values:
                    met = (most is None or statistics.median(memcpy) <= most) and (
                        not opaque or statistics.median(opaque) <= TRANSPARENT_MOST)
            targets = ([f"{most}x"] if most else []) + ([f"{TRANSPARENT_MOST} opaque"] if "transparent" in call else [])
            verdict = f"{', '.join(targets)}: {'met' if met else 'MISSED'}" if targets else "-"
            print(f"| {call} | {method} | " + " | ".join(cells) + f" | {verdict} |")
            if not met:
                missed.append(f"{call}/{method}")
    print(f"\ntargets on the {best['now']} build (medians): " + ("all met" if not missed else
                                                                "missed: " + ", ".join(missed)))


if __name__ == "__main__":
    main()
