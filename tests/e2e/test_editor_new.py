"""New from a PNG and from a PCX picture through the file selector and the
frame settings dialog, the main screen after New, and Save compared byte for
byte with the library tlbtool builds from the same values."""
import math
import os

from editor_steps import (MAGENTA, Editor, alert_shown, frame_pixel, harness, listing_band, near, pcx_bytes, png_bytes,
                          read, settled, shown, swatch_point, tlbtool, write)

# 15 colours, magenta at entry 15: 16 library colours from hardware colour 240
PALETTE = [(16 * i, 255 - 16 * i, (37 * i) % 256) for i in range(15)] + [MAGENTA] + \
          [(i, i, 128) for i in range(16, 256)]


def blocks(width, height):
    """8 x 8 blocks of colours 0..14."""
    return [(x // 8 + 3 * (y // 8)) % 15 for y in range(height) for x in range(width)]


RAINBOW = [(int(127 + 120 * math.sin(i / 2.4)), int(127 + 120 * math.sin(i / 2.4 + 2.1)),
            int(127 + 120 * math.sin(i / 2.4 + 4.2))) for i in range(15)] + [MAGENTA] + [(0, 0, 0)] * 240


def rings(width, height):
    return [int(math.hypot(x - width / 2, (y - height / 2) * 1.3) / 3) % 15 for y in range(height) for x in range(width)]


def test_new_from_png_and_save():
    directory = harness.temp_dir()
    W, H = 96, 64
    pixels = rings(W, H)
    write(os.path.join(directory, "base.png"), png_bytes(W, H, pixels, RAINBOW))
    write(os.path.join(directory, "bad.gif"), b"GIF89a" + bytes(40))
    with Editor("new-png", directory) as editor:
        editor.menu("n")
        editor.choose_file("base.png", label="file-selector")
        editor.settings(label="frame-settings")
        screen = editor.wait_for(lambda s: near(frame_pixel(s, 60, 28), shown(RAINBOW[pixels[28 * W + 60]])),
                                 "frame 1 drawn")
        editor.session.move(600, 200)
        screen = editor.shot("main-after-new")

        def check_main(screen):
            for y in range(0, H, 5):
                for x in range(0, W, 7):
                    assert near(frame_pixel(screen, x, y), shown(RAINBOW[pixels[y * W + x]])), (x, y)
            assert screen.pixel(24 + W, 28) == (0, 0, 0)  # nothing right of the frame
            assert listing_band(screen, 0) > 40, "line of frame 1"
            assert listing_band(screen, 1) == 0, "no second line"
            for i in range(16):
                assert near(screen.pixel(*swatch_point(240 + i)), shown(RAINBOW[i])), i
            assert screen.pixel(*swatch_point(239)) == (0, 0, 0), "no colours below the library's"
        settled(editor, check_main, "main screen after New")

        # refusals leave library and screen as they were: a damaged GIF, then a palette start too high for 16 colours
        editor.menu("n")
        editor.choose_file("bad.gif")
        editor.wait_for(alert_shown, "damaged GIF alert")
        editor.shot("damaged-gif-alert")
        editor.key("Return")
        editor.wait_for(lambda s: not alert_shown(s), "alert closed")
        editor.menu("n")
        editor.choose_file("base.png")
        editor.settings({"palette_start": 250})
        editor.wait_for(alert_shown, "palette start alert")
        editor.key("Return")
        editor.session.move(600, 200)
        editor.wait_for(lambda s: not alert_shown(s), "alert closed")
        settled(editor, check_main, "library shown again")

        editor.save_and_quit("out.tlb")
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
        editor.session.move(600, 200)

        def check_main(screen):
            # the window starts at picture column 4, row 2, drawn 5 left and 3 up of the origin
            for x, y in [(0, 0), (31, 15), (10, 9), (7, 5)]:
                assert near(frame_pixel(screen, x, y, 5, 3), shown(palette[pixels[(2 + y) * 40 + 4 + x]])), (x, y)
            assert screen.pixel(24 - 5 + 32, 28 - 3) == (0, 0, 0), "width 32"
            for i in range(10):
                assert near(screen.pixel(*swatch_point(246 + i)), shown(palette[i])), i
        settled(editor, check_main, "PCX frame drawn")
        editor.shot("main-after-new-pcx")
        editor.menu("s")
        editor.choose_file("pcx.tlb")
        editor.wait_file("pcx.tlb")
        editor.menu("e")
        assert editor.wait_exit() == 0
    tlbtool("new", os.path.join(directory, "ref.tlb"), os.path.join(directory, "pic.pcx"),
            "--cut", "4,2,32,16", "--disp", "5,3", "--method", "16")
    assert read(os.path.join(directory, "pcx.tlb")) == read(os.path.join(directory, "ref.tlb"))


if __name__ == "__main__":
    harness.run_tests([test_new_from_png_and_save, test_new_from_pcx_with_typed_window])
