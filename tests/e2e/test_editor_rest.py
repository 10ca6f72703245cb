"""What the editor asks of the machine while nobody touches it: one thread,
woken for the timer events (100 a second) and nothing else, whether it waits
with nothing to show or plays a library whose colours cycle at every event.
A busy machine can only make it wake less often, never more."""
import os
import time

from editor_steps import MAGENTA, Editor, frame_pixel, harness, listing_band, png_bytes, tlbtool, write

TIMER_EVENTS = 100  # a second
SECONDS = 2.0
# the polls in 1 ms steps before the editor counts as quiet (100 of them), then the timer events with room for a
# few polls of the measurement's start and end
MOST_WAKES = 100 + SECONDS * TIMER_EVENTS * 1.1 + 20


def wakes(pid):
    """Times the process went to sleep and was woken, summed over its threads."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches:"):
                    total += int(line.split()[1])
    return total


def check_rest(editor, what):
    pid = editor.session.program.pid
    threads = os.listdir(f"/proc/{pid}/task")
    assert len(threads) == 1, f"{what}: {len(threads)} threads"
    before = wakes(pid)
    time.sleep(SECONDS)  # the span the wakes are counted over
    woken = wakes(pid) - before
    assert woken <= MOST_WAKES, f"{what}: woken {woken} times in {SECONDS:g} s"


def test_waiting_with_nothing_to_show():
    with Editor("rest-empty", harness.temp_dir()) as editor:
        check_rest(editor, "waiting")


def test_playing_a_cycling_library():
    folder = harness.temp_dir()
    palette = [(10 * k + 50, 200 - 8 * k, 120) for k in range(16)] + [MAGENTA] + [(0, 0, 0)] * 239
    picture = os.path.join(folder, "rings.png")
    write(picture, png_bytes(64, 48, [(x + y) % 16 for y in range(48) for x in range(64)], palette))
    library = os.path.join(folder, "rings.tlb")
    tlbtool("new", library, picture)
    tlbtool("cycle", library, "A", 240, 16, 1)  # the 16 colours land at 240..255
    with Editor("rest-cycling", folder, [library]) as editor:
        editor.wait_for(lambda s: listing_band(s, 0) > 20, "rings.tlb shown at start")
        first = editor.shot()
        editor.wait_for(lambda s: frame_pixel(s, 0, 0) != frame_pixel(first, 0, 0), "the colours cycling")
        check_rest(editor, "playing")


if __name__ == "__main__":
    harness.run_tests([test_waiting_with_nothing_to_show, test_playing_a_cycling_library])
