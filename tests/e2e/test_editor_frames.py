"""Add a frame that differs from the base (stored as a delta) and one equal to
it (a reference), Copy, Cut and Loop start; the preview stepping on its own;
Save compared byte for byte with the same steps done by tlbtool."""
import math
import os

import subprocess

from editor_steps import (MAGENTA, Editor, Library, alert_shown, frame_pixel, harness, listing_band, near, png_bytes,
                          read, shown, tlbtool, write)

PALETTE = [(int(127 + 120 * math.sin(i / 2.4)), int(127 + 120 * math.sin(i / 2.4 + 2.1)),
            int(127 + 120 * math.sin(i / 2.4 + 4.2))) for i in range(15)] + [MAGENTA] + [(0, 0, 0)] * 240
WIDTH, HEIGHT = 64, 32
CHANGED = [(16, 8), (18, 9), (23, 15)]  # pixels of frame 2 that differ from the base


def rings():
    return [int(math.hypot(x - 32, y - 16) / 3) % 15 for y in range(HEIGHT) for x in range(WIDTH)]


def test_add_copy_cut_loop_and_preview():
    directory = harness.temp_dir()
    base = rings()
    changed = list(base)
    for x, y in CHANGED:
        changed[y * WIDTH + x] = (base[y * WIDTH + x] + 7) % 15
    for name, pixels in [("base.png", base), ("frame2.png", changed), ("frame3.png", base)]:
        write(os.path.join(directory, name), png_bytes(WIDTH, HEIGHT, pixels, PALETTE))

    with Editor("frames", directory) as editor:
        editor.menu("n")
        editor.choose_file("base.png")
        editor.settings()
        editor.wait_for(lambda s: near(frame_pixel(s, 32, 16), shown(PALETTE[base[16 * WIDTH + 32]])), "base drawn")

        editor.menu("a")
        editor.choose_file("frame2.png")
        editor.settings(label="frame-settings-add")
        # the preview steps on its own: line 2 appears and frame 2 is drawn over the base
        x, y = CHANGED[0]
        want = shown(PALETTE[changed[y * WIDTH + x]])
        screen = editor.wait_for(lambda s: listing_band(s, 1) > 30 and near(frame_pixel(s, x, y), want),
                                 "preview of frame 2", timeout=12)
        editor.shot("preview-frame-2")
        # and goes back to frame 1, whose pixel is the base's again
        editor.wait_for(lambda s: near(frame_pixel(s, x, y), shown(PALETTE[base[y * WIDTH + x]])),
                        "preview back at frame 1", timeout=12)

        editor.menu("a")
        editor.choose_file("frame3.png")
        editor.settings()
        editor.menu("c")
        editor.answer_number(2)
        before_cut = editor.shot()
        editor.menu("x")
        screen = editor.wait_for(lambda s: listing_band(s, 3) > 20 and listing_band(s, 3) != listing_band(before_cut, 3),
                                 "Deleted over line 4")
        deleted = listing_band(screen, 3)
        editor.menu("c")
        editor.answer_number(1)
        editor.menu("l")
        editor.answer_number(2)
        # the new line 4 replaces "  Deleted  " when the preview, restarted from frame 1, reaches it
        editor.wait_for(lambda s: listing_band(s, 2) > 20 and listing_band(s, 3) not in (0, deleted), "line 4",
                        timeout=20)
        editor.shot("four-frames")

        editor.save_and_quit("out.tlb", quit_key="Q")

    ref = os.path.join(directory, "ref.tlb")
    tlbtool("new", ref, os.path.join(directory, "base.png"))
    for name in ("frame2.png", "frame3.png"):
        tlbtool("add", ref, os.path.join(directory, name), "--cut", "0,0,64,32", "--disp", "0,0", "--method", "23")
    tlbtool("copy", ref, 2)
    tlbtool("cut", ref)
    tlbtool("copy", ref, 1)
    saved = read(os.path.join(directory, "out.tlb"))
    assert saved == read(ref)
    library = Library(saved)
    methods = [library.record(i)["method"] for i in range(4)]
    assert methods == [18, 23, 25, 25] or methods == [16, 23, 25, 25], methods
    assert library.data(2) == bytes([1, 1, 0, 0, 0, 0]), "frame 3 refers to frame 1"
    assert library.data(3) == bytes([1, 1, 0, 0, 0, 0]), "the copy refers to frame 1"
    assert library.record(1)["quad_width"] == 2 and library.record(1)["x_disp"] == -16, library.record(1)


def test_add_says_what_the_frame_does_not_show():
    """A frame whose colours the library lacks is mapped to the nearest, and an alert says so."""
    directory = harness.temp_dir()
    red, yellow, blue = (200, 20, 20), (230, 220, 30), (20, 20, 220)
    base = [(x // 4 + y // 4) % 2 for y in range(HEIGHT) for x in range(WIDTH)]
    # the same pattern with a blue block, from a palette in another order: mapped by colour
    moved = [1 - p for p in base]
    for y in range(8, 12):
        for x in range(20, 28):
            moved[y * WIDTH + x] = 2
    write(os.path.join(directory, "base.png"), png_bytes(WIDTH, HEIGHT, base, [red, yellow, MAGENTA]))
    write(os.path.join(directory, "blue.png"), png_bytes(WIDTH, HEIGHT, moved, [yellow, red, blue, MAGENTA]))

    with Editor("losses", directory) as editor:
        editor.menu("n")
        editor.choose_file("base.png")
        editor.settings()
        editor.wait_for(lambda s: near(frame_pixel(s, 0, 0), shown(red)), "base drawn")
        editor.menu("a")
        editor.choose_file("blue.png")
        editor.settings(adding=True)
        editor.wait_for(alert_shown, "the alert of what changed")
        editor.session.wait_still((200, 150, 440, 330), "the alert drawn")
        editor.shot("loss-alert")
        editor.key("Return")
        editor.wait_for(lambda s: not alert_shown(s), "alert closed")
        editor.save_and_quit("out.tlb", quit_key="Q")

    ref = os.path.join(directory, "ref.tlb")
    tlbtool("new", ref, os.path.join(directory, "base.png"))
    done = subprocess.run([harness.binary("tlbtool"), "add", ref, os.path.join(directory, "blue.png"), "--cut",
                           "0,0,64,32", "--disp", "0,0", "--method", "23"], capture_output=True, text=True)
    assert done.returncode == 0 and "frame 2: 32 pixels do not show the picture: 32 took the nearest" in done.stderr, \
        done.stderr
    assert read(os.path.join(directory, "out.tlb")) == read(ref)


if __name__ == "__main__":
    harness.run_tests([test_add_copy_cut_loop_and_preview, test_add_says_what_the_frame_does_not_show])
