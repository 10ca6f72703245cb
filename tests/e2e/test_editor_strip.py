"""Independent pictures (method 21): New and Add with the method typed in the
frame settings dialog, saved and compared with tlbtool; and a five-frame
library of them laid out as a strip after Reuse: each preview step draws the
next frame right of the previous one, wrapping once to a second row 88 pixels
lower, and the steps stop after the last frame."""
import math
import os

from editor_steps import (MAGENTA, Editor, frame_pixel, harness, listing_band, near, png_bytes, read, settled, shown,
                          tlbtool, write)

PALETTE = [(0, 0, 0)] + [(int(127 + 120 * math.sin(i / 2.2)), int(127 + 120 * math.sin(i / 2.2 + 2.1)),
                          int(127 + 120 * math.sin(i / 2.2 + 4.2))) for i in range(1, 15)] + [MAGENTA] + \
          [(0, 0, 0)] * 240
WIDTH, HEIGHT = 120, 24
FRAMES = 5


def picture(k):
    """Colours 1..14 only (0 would be stored as 255 by the mapped method)."""
    return [1 + (x // 10 + y // 6 + 3 * k) % 14 for y in range(HEIGHT) for x in range(WIDTH)]


def build(path, directory, count):
    tlbtool("new", path, os.path.join(directory, "f0.png"), "--method", "21")
    for k in range(1, count):
        tlbtool("add", path, os.path.join(directory, f"f{k}.png"), "--cut", f"0,0,{WIDTH},{HEIGHT}", "--disp", "0,0",
                "--method", "21")


def test_strip_of_independent_frames():
    directory = harness.temp_dir()
    pictures = [picture(k) for k in range(FRAMES)]
    for k, pixels in enumerate(pictures):
        write(os.path.join(directory, f"f{k}.png"), png_bytes(WIDTH, HEIGHT, pixels, PALETTE))
    strip = os.path.join(directory, "strip.tlb")
    build(strip, directory, FRAMES)
    with Editor("strip", directory) as editor:
        editor.menu("n")
        editor.choose_file("f0.png")
        editor.settings({"method": 21})
        editor.menu("a")
        editor.choose_file("f1.png")
        editor.settings({"method": 21}, adding=True)
        editor.menu("s")
        editor.choose_file("two.tlb")
        editor.wait_file("two.tlb")

        editor.menu("r")
        editor.choose_file("strip.tlb")
        editor.session.move(600, 300)
        # 0, 120, 240, 360 on the first row; 480 passes 432, so frame 5 starts the second row
        places = [(120 * k, 0) for k in range(4)] + [(0, 88)]

        def check_strip(screen):
            for k, (left, down) in enumerate(places):
                # frame 4 reaches into the listing column, whose later lines are drawn over it: look left of x 432
                for x, y in [(5, 3), (30, 12), (44, 20)]:
                    assert near(frame_pixel(screen, left + x, down + y), shown(PALETTE[pictures[k][y * WIDTH + x]])), \
                        (k, x, y)
            for index in range(FRAMES):
                assert listing_band(screen, index) > 30, index
        settled(editor, check_strip, "the whole strip", timeout=25)
        editor.shot("strip")
        # the strip is complete: nothing is drawn any more, for several of the preview's steps
        before = editor.shot()

        def unchanged(screen):
            assert screen.data == before.data, "the screen changed after the last frame"
        editor.session.stays(unchanged, 3, "the finished strip")
        editor.key("q")
        assert editor.wait_exit() == 0
    ref = os.path.join(directory, "ref.tlb")
    build(ref, directory, 2)
    assert read(os.path.join(directory, "two.tlb")) == read(ref)


if __name__ == "__main__":
    harness.run_tests([test_strip_of_independent_frames])
