"""New from a PNG and from a PCX picture through the file selector and the
frame settings dialog, the main screen after New, and Save compared byte for
byte with the library tlbtool builds from the same values."""
import os
import time

from editor_steps import (MAGENTA, Editor, frame_pixel, harness, listing_band, near, pcx_bytes, png_bytes, read,
                          shown, swatch_point, tlbtool, write)

# 15 colours, magenta at entry 15: 16 library colours from hardware colour 240
PALETTE = [(16 * i, 255 - 16 * i, (37 * i) % 256) for i in range(15)] + [MAGENTA] + \
          [(i, i, 128) for i in range(16, 256)]


def blocks(width, height):
    """8 x 8 blocks of colours 0..14."""
    return [(x // 8 + 3 * (y // 8)) % 15 for y in range(height) for x in range(width)]


def test_new_from_png_and_save():
    directory = harness.temp_dir()
    pixels = blocks(64, 32)
    write(os.path.join(directory, "base.png"), png_bytes(64, 32, pixels, PALETTE))
    with Editor("new-png", directory) as editor:
        editor.menu("n")
        editor.choose_file("base.png", label="file-selector")
        editor.settings(label="frame-settings")
        screen = editor.wait_for(lambda s: near(frame_pixel(s, 60, 28), shown(PALETTE[pixels[28 * 64 + 60]])),
                                 "frame 1 drawn")
        screen = editor.shot("main-after-new")
        for x, y in [(0, 0), (12, 4), (20, 20), (63, 31), (40, 10)]:
            assert near(frame_pixel(screen, x, y), shown(PALETTE[pixels[y * 64 + x]])), (x, y, frame_pixel(screen, x, y))
        assert screen.pixel(24 + 64, 28) == (0, 0, 0)  # nothing right of the frame
        assert listing_band(screen, 0) > 40, "line of frame 1"
        assert listing_band(screen, 1) == 0, "no second line"
        for i in range(16):
            assert near(screen.pixel(*swatch_point(240 + i)), shown(PALETTE[i])), i
        assert screen.pixel(*swatch_point(239)) == (0, 0, 0), "no colours below the library's"

        editor.menu("s")
        editor.choose_file("out.tlb")
        deadline = time.time() + 5
        while not os.path.exists(os.path.join(directory, "out.tlb")) and time.time() < deadline:
            time.sleep(0.1)
        editor.key("q")
        assert editor.wait_exit() == 0
    tlbtool("new", os.path.join(directory, "ref.tlb"), os.path.join(directory, "base.png"))
    assert read(os.path.join(directory, "out.tlb")) == read(os.path.join(directory, "ref.tlb"))


def test_new_from_pcx_with_typed_window():
    directory = harness.temp_dir()
    # magenta at entry 9: 10 colours from 246
    palette = PALETTE[:9] + [MAGENTA] + PALETTE[10:]
    pixels = [p % 9 for p in blocks(40, 24)]
    write(os.path.join(directory, "pic.pcx"), pcx_bytes(40, 24, pixels, palette))
    with Editor("new-pcx", directory) as editor:
        editor.menu("n")
        editor.choose_file("pic.pcx")
        editor.settings({"cut_x": 4, "cut_y": 2, "width": 32, "height": 16, "disp_x": 5, "disp_y": 3, "method": 16},
                        label="frame-settings-pcx")
        expected = shown(palette[pixels[(2 + 5) * 40 + 4 + 7]])
        screen = editor.wait_for(lambda s: near(frame_pixel(s, 7, 5, 5, 3), expected), "PCX frame drawn")
        editor.shot("main-after-new-pcx")
        # the window starts at picture column 4, row 2, drawn 5 left and 3 up of the origin
        for x, y in [(0, 0), (31, 15), (10, 9)]:
            assert near(frame_pixel(screen, x, y, 5, 3), shown(palette[pixels[(2 + y) * 40 + 4 + x]])), (x, y)
        assert screen.pixel(24 - 5 + 32, 28 - 3) == (0, 0, 0), "width 32"
        for i in range(10):
            assert near(screen.pixel(*swatch_point(246 + i)), shown(palette[i])), i
        editor.menu("s")
        editor.choose_file("pcx.tlb")
        time.sleep(0.5)
        editor.menu("e")
        assert editor.wait_exit() == 0
    tlbtool("new", os.path.join(directory, "ref.tlb"), os.path.join(directory, "pic.pcx"),
            "--cut", "4,2,32,16", "--disp", "5,3", "--method", "16")
    assert read(os.path.join(directory, "pcx.tlb")) == read(os.path.join(directory, "ref.tlb"))


if __name__ == "__main__":
    harness.run_tests([test_new_from_png_and_save, test_new_from_pcx_with_typed_window])
