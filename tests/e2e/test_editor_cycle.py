"""A cycle range made in the colour-cycle dialog with a letter key and clicks
on the palette grid: its letters on the grid, its colours rotating on the
screen after the dialog, and Save compared with tlbtool's cycle command."""
import math
import os
import time

from editor_steps import (CYCLE, MAGENTA, Editor, dialog_shown, frame_pixel, harness, mark_pixels, near, png_bytes,
                          read, shown, swatch_point, tlbtool, write)

PALETTE = [(int(127 + 110 * math.sin(i / 2.4)), int(127 + 110 * math.sin(i / 2.4 + 2.1)),
            int(110 + 100 * math.sin(i / 2.4 + 4.2))) for i in range(15)] + [MAGENTA] + [(0, 0, 0)] * 240
WIDTH, HEIGHT = 96, 48


def stripes():
    return [(x // 6) % 15 for y in range(HEIGHT) for x in range(WIDTH)]


def cell_centre(colour):
    x, y = swatch_point(colour)
    return x, y + 6


def rotations(values):
    return [values[k:] + values[:k] for k in range(len(values))]


def test_cycle_range_from_the_dialog():
    directory = harness.temp_dir()
    pixels = stripes()
    write(os.path.join(directory, "base.png"), png_bytes(WIDTH, HEIGHT, pixels, PALETTE))
    with Editor("cycle", directory) as editor:
        editor.menu("n")
        editor.choose_file("base.png")
        editor.settings()
        editor.wait_for(lambda s: near(frame_pixel(s, 0, 0), shown(PALETTE[0])), "base drawn")

        editor.menu("y")
        editor.wait_for(lambda s: dialog_shown(s, CYCLE), "colour-cycle dialog")
        editor.key("b")
        editor.click(*cell_centre(242), button=1)
        editor.click(*cell_centre(245), button=3)
        screen = editor.wait_for(lambda s: mark_pixels(s, 245, "right") > 5, "range marks")
        editor.session.move(320, 120)
        editor.shot("cycle-dialog")
        assert mark_pixels(screen, 242, "left") > 5 and mark_pixels(screen, 243, "right") == 0
        # Done
        editor.click(CYCLE[0] + 139 + 25, CYCLE[1] + 52 + 6)
        editor.wait_for(lambda s: not dialog_shown(s, CYCLE), "dialog closed")

        originals = [shown(PALETTE[i]) for i in range(2, 6)]
        seen_rotated = False
        samples = 0
        deadline = time.monotonic() + 10
        # one screenshot after another, at least eight, until one shows the range turned
        def consistent(screen):
            """The swatches of the range, when they show one rotation of its colours and the
            frame's pixels of those colours show the same step; else None."""
            now = [screen.pixel(*swatch_point(c)) for c in range(242, 246)]
            if not any(all(near(a, b) for a, b in zip(now, r)) for r in rotations(originals)):
                return None
            # the frame's pixels of those colours change with their swatches
            return now if near(frame_pixel(screen, 12, 0), now[0]) else None

        while samples < 8 or (not seen_rotated and time.monotonic() < deadline):
            # a screenshot may fall between two parts of one step's presentation; the next
            # ones must agree again
            for _ in range(3):
                screen = editor.shot()
                now = consistent(screen)
                if now is not None:
                    break
            assert now is not None, ([screen.pixel(*swatch_point(c)) for c in range(242, 246)],
                                     frame_pixel(screen, 12, 0))
            samples += 1
            seen_rotated = seen_rotated or not all(near(a, b) for a, b in zip(now, originals))
            # colours outside the range stand still
            assert near(screen.pixel(*swatch_point(247)), shown(PALETTE[7]))
        assert seen_rotated, f"the range rotates: {samples} screenshots in 10 s showed it still"
        editor.shot("cycling")

        editor.save_and_quit("cycle.tlb")
    ref = os.path.join(directory, "ref.tlb")
    tlbtool("new", ref, os.path.join(directory, "base.png"))
    tlbtool("cycle", ref, "A", 242, 4, 1, "forwards")  # saving packs the dialog's B to A
    assert read(os.path.join(directory, "cycle.tlb")) == read(ref)


if __name__ == "__main__":
    harness.run_tests([test_cycle_range_from_the_dialog])
