"""Pictures as artists save them, in the editor: New from an RGBA PNG and Add
from an RGB PNG through the file selector and the dialog, saved and compared
byte for byte with tlbtool's library from the same steps; and a palette
picture with magenta at entry 0, whose dialog offers palette start 256."""
import os
import re

from editor_steps import (MAGENTA, SETTINGS, WHITE, Editor, dialog_shown, frame_pixel, harness, near, png_bytes, read,
                          settled, shown, tlbtool, write)
from pictures import rgb_png_bytes

W, H = 32, 16
COLOURS = [(40 + 20 * k, 200 - 15 * k, 30 + 35 * (k % 6)) for k in range(10)]


def sprite():
    """RGBA: a ring of the ten colours on a transparent background."""
    pixels = []
    for y in range(H):
        for x in range(W):
            inside = 4 <= x < 28 and 2 <= y < 14
            pixels.append(COLOURS[(x // 3 + y) % 10] + (255,) if inside else (0, 0, 0, 0))
    return pixels


def glyphs():
    """The 8 x 8 font's art from its source: code -> 8 rows of 8 pixels."""
    with open(os.path.join(harness.SOURCE, "gfx", "builtin_font_8x8.cpp")) as source:
        rows = re.findall(r'"([.X]{8})"', source.read())
    return {code: rows[8 * code:8 * code + 8] for code in range(256)}


def shows_text(screen, x, y, text, font):
    """The text drawn in white with its top-left at (x, y), one 8 x 8 cell a character."""
    for k, character in enumerate(text):
        for row, art in enumerate(font[ord(character)]):
            for column, ink in enumerate(art):
                if (screen.pixel(x + 8 * k + column, y + row) == WHITE) != (ink == "X"):
                    return False
    return True


def test_new_from_rgba_then_add_from_rgb():
    directory = harness.temp_dir()
    write(os.path.join(directory, "sprite.png"), rgb_png_bytes(W, H, sprite(), 6))
    # the next frame: the ring turned, as RGB (opaque everywhere)
    turned = [COLOURS[(x // 3 + y + 1) % 10] for y in range(H) for x in range(W)]
    write(os.path.join(directory, "next.png"), rgb_png_bytes(W, H, turned, 2))
    with Editor("truecolour", directory) as editor:
        editor.menu("n")
        editor.choose_file("sprite.png")
        editor.settings(label="truecolour-settings")

        def check_frame(screen):
            for x, y in [(4, 2), (27, 13), (15, 8), (10, 5)]:
                assert near(frame_pixel(screen, x, y), shown(COLOURS[(x // 3 + y) % 10])), (x, y)
            assert frame_pixel(screen, 1, 1) == (0, 0, 0), "transparent is colour 0"
        settled(editor, check_frame, "frame 1 from the RGBA picture")
        editor.menu("a")
        editor.choose_file("next.png")
        editor.settings(adding=True)
        editor.menu("s")
        editor.choose_file("out.tlb")
        editor.wait_for(lambda s: os.path.exists(os.path.join(directory, "out.tlb")), "out.tlb written")
        editor.shot("truecolour-saved")
        editor.key("q")
        assert editor.wait_exit() == 0
    tlbtool("new", os.path.join(directory, "ref.tlb"), os.path.join(directory, "sprite.png"))
    tlbtool("add", os.path.join(directory, "ref.tlb"), os.path.join(directory, "next.png"))
    assert read(os.path.join(directory, "out.tlb")) == read(os.path.join(directory, "ref.tlb"))


def test_magenta_at_entry_0_is_read_by_its_colours():
    directory = harness.temp_dir()
    palette = [MAGENTA] + [(60 + i % 190, 255 - i, i) for i in range(1, 256)]
    pixels = [1 + (x + y) % 12 for y in range(H) for x in range(W)]
    write(os.path.join(directory, "m0.png"), png_bytes(W, H, pixels, palette))
    font = glyphs()
    with Editor("magenta-0", directory) as editor:
        editor.menu("n")
        editor.choose_file("m0.png")
        # Palette Start: object 7 at (232, 24) of the dialog at (118, 200); its digits follow 15 characters
        x, y = SETTINGS[0] + 1 + 232 + 8 * len("Palette Start: "), SETTINGS[1] + 1 + 24
        # 12 colours in the order they first appear: palette start 244
        screen = editor.wait_for(lambda s: dialog_shown(s, SETTINGS) and shows_text(s, x, y, "244", font),
                                 "the dialog showing palette start 244")
        editor.shot("magenta-0-settings")
        assert shows_text(screen, SETTINGS[0] + 1 + 32 + 8 * len("X disp: "), y, "000", font)
        editor.key("Return")
        editor.wait_for(lambda s: not dialog_shown(s, SETTINGS), "frame settings closed")
        # every pixel shows its colour
        settled(editor, lambda s: [None for px, py in [(0, 0), (5, 3), (31, 15)]
                                   if not near(frame_pixel(s, px, py), shown(palette[pixels[py * W + px]]))] == [],
                "frame 1 in its own indexes")
        editor.menu("s")
        editor.choose_file("m0.tlb")
        editor.wait_for(lambda s: os.path.exists(os.path.join(directory, "m0.tlb")), "m0.tlb written")
        editor.key("q")
        assert editor.wait_exit() == 0
    info = tlbtool("info", os.path.join(directory, "m0.tlb"))
    assert "palette start: 244\n" in info and "colour count: 12\n" in info, info


if __name__ == "__main__":
    harness.run_tests([test_new_from_rgba_then_add_from_rgb, test_magenta_at_entry_0_is_read_by_its_colours])
