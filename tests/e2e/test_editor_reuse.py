"""Reuse of a library built by tlbtool (frame 1, swatches and range letters on
the screen, the preview going on from frame 2), Save of it again byte for
byte, a file that is not a tile library refused with its alert, and Reuse
of a file the editor saved itself."""
import math
import os

from editor_steps import (MAGENTA, Editor, alert_shown, frame_pixel, harness, listing_band, mark_pixels, near,
                          png_bytes, read, settled, shown, swatch_point, tlbtool, write)

PALETTE = [(int(120 + 100 * math.cos(i / 2.0)), int(90 + 80 * math.sin(i / 3.0)), 40 + 11 * i) for i in range(19)] + \
          [MAGENTA] + [(0, 0, 0)] * 236
WIDTH, HEIGHT = 80, 40


def picture(shift):
    return [int(math.hypot(x - 40 - shift, y - 20) / 3 + shift) % 19 for y in range(HEIGHT) for x in range(WIDTH)]


def test_reuse_then_save_again():
    directory = harness.temp_dir()
    base, second = picture(0), picture(4)
    write(os.path.join(directory, "base.png"), png_bytes(WIDTH, HEIGHT, base, PALETTE))
    write(os.path.join(directory, "second.png"), png_bytes(WIDTH, HEIGHT, second, PALETTE))
    write(os.path.join(directory, "notlib.tlb"), b"HLIB" + bytes(8) + b"ELIT" + bytes(20))
    lib = os.path.join(directory, "lib.tlb")
    tlbtool("new", lib, os.path.join(directory, "base.png"), "--disp", "4,2")
    tlbtool("add", lib, os.path.join(directory, "second.png"), "--cut", "0,0,80,40", "--disp", "4,2")
    tlbtool("cycle", lib, "A", 240, 5, 2, "backwards")
    start = 256 - 20

    with Editor("reuse", directory) as editor:
        # a file that is not a tile library: the alert, nothing changed
        editor.menu("r")
        editor.choose_file("notlib.tlb")
        editor.wait_for(alert_shown, "not a tile alert")
        editor.shot("not-a-tile-alert")
        editor.key("Return")
        screen = editor.wait_for(lambda s: not alert_shown(s), "alert closed")
        assert listing_band(screen, 0) == 0

        editor.menu("r")
        editor.choose_file("lib.tlb")
        editor.session.move(600, 200)
        # pixels outside the cycling range A (hardware 240..244, library colours 4..8)
        still = [(x, y) for y in range(0, HEIGHT, 7) for x in range(0, WIDTH, 9) if not 4 <= base[y * WIDTH + x] <= 8]
        assert len(still) > 20

        def check_main(screen):
            for x, y in still:
                assert near(frame_pixel(screen, x, y, 4, 2), shown(PALETTE[base[y * WIDTH + x]])), (x, y)
            assert listing_band(screen, 0) > 40
            for i in range(20):
                point = swatch_point(start + i)
                assert near(screen.pixel(*point), shown(PALETTE[i])) or 0 <= i - 4 < 5, i
            assert mark_pixels(screen, 240, "left") > 5, "A on its first colour"
            assert mark_pixels(screen, 244, "right") > 5, "A on its last colour"
        settled(editor, check_main, "main screen after Reuse")
        editor.shot("main-after-reuse")
        # the preview goes on with frame 2
        editor.wait_for(lambda s: listing_band(s, 1) > 30, "line 2 from the preview", timeout=12)

        editor.menu("s")
        editor.choose_file("again.tlb")
        editor.wait_file("again.tlb")
        # the saved file reads back the same way
        editor.menu("r")
        editor.choose_file("again.tlb")
        editor.wait_for(lambda s: near(frame_pixel(s, 0, 0, 4, 2), shown(PALETTE[base[0]])),
                        "frame 1 after the second Reuse")
        editor.key("q")
        assert editor.wait_exit() == 0
    assert read(os.path.join(directory, "again.tlb")) == read(lib)


if __name__ == "__main__":
    harness.run_tests([test_reuse_then_save_again])
