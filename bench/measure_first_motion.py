#!/usr/bin/env python3
"""How often the editor misses the first pointer motion after start-up.

Starts morvek N times in a private X server, moves the pointer onto the Edit
title as soon as the menu bar shows, and counts the runs in which the Edit
drop-down does not open within 1.5 s. Run it beside a load (the end-to-end
tests with ctest -j3, say): the miss only shows when the program is slow to
get its turns.

    MORVEK_BUILD=build-test python3 bench/measure_first_motion.py 40
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

WHITE = (255, 255, 255)
EDIT_TITLE = (50, 4)


def one_run(index):
    with harness.Session(f"first-motion-{index}") as session:
        session.start([harness.binary("morvek")], cwd=harness.temp_dir())
        deadline = time.time() + 10
        while time.time() < deadline:
            screen = session.screenshot()
            if screen.count(WHITE, 0, 0, 639, 11) > 30 and screen.count(WHITE, 0, 12, 639, 479) < 400:
                break
            time.sleep(0.05)
        session.move(*EDIT_TITLE, settle=0.05)
        deadline = time.time() + 1.5
        while time.time() < deadline:
            if session.screenshot().count(WHITE, 33, 11, 136, 90) > 300:
                return True
            time.sleep(0.05)
        return False


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    misses = sum(0 if one_run(index) else 1 for index in range(runs))
    print(f"{misses} misses of {runs}")


if __name__ == "__main__":
    main()
