"""A smoke run of bench/measure_animation.py on the test build: one short run
at scale 1 must load the busy library into the editor through the keyboard,
run the SDL2 anchors beside it and print every line of its table. No figure
is judged here; the targets are the benchmark's."""
import os
import re
import subprocess
import sys

import harness

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "measure_animation.py")


def test_the_benchmark_runs():
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    done = subprocess.run([sys.executable, SCRIPT, "--quick", "--no-build", "--build", harness.BUILD], env=env,
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
    lines = done.stdout.splitlines()
    for pattern in (r"^scale 1: window 640x480 on 640x480 screens, 1 runs",
                    r"^  idle: client\+server [\d.]+/[\d.]+/[\d.]+x the floor",
                    r"^        client\+server [\d.]+/[\d.]+/[\d.]+x the SDL2 window at rest",
                    r"^  busy: client\+server [\d.]+/[\d.]+/[\d.]+x the floor",
                    r"^        client\+server [\d.]+/[\d.]+/[\d.]+x the SDL2 program",
                    r"^  start to menu bar: editor \d+/\d+/\d+ ms, truecolour floor \d+/\d+/\d+ ms",
                    r"^  private memory: editor waiting [\d.]+/[\d.]+/[\d.]+ MiB",
                    r"^  resident memory: editor waiting [\d.]+/[\d.]+/[\d.]+ MiB"):
        assert any(re.match(pattern, line) for line in lines), (pattern, done.stdout)


if __name__ == "__main__":
    harness.run_tests([test_the_benchmark_runs])
