"""The README's picture, taken from the real editor: a two-frame library made
with tlbtool, opened with Reuse, playing and cycling its colours. The picture
is kept as the artefact screenshot.png (and written to $MORVEK_SCREENSHOT when
that is set, which is how docs/screenshot.png is made)."""
import math
import os
import shutil

from editor_steps import MAGENTA, Editor, frame_pixel, harness, listing_band, png_bytes, swatch_point, tlbtool, write

COLOURS = 30  # cycling colours, library colours 1..30 after the background


def flame(t):
    """Dark red through orange and yellow to white, for t from 0 to 1."""
    return (int(255 * min(1, 2 * t + 0.2)), int(255 * max(0, min(1, 2 * t - 0.4))), int(255 * max(0, 3 * t - 2)))


# the background, then a flame that brightens and darkens again, so a turn of the range shows no seam
PALETTE = [(8, 8, 24)] + [flame(1 - abs(2 * k / (COLOURS - 1) - 1)) for k in range(COLOURS)] + [MAGENTA] + \
    [(0, 0, 0)] * 224
START = 256 - (COLOURS + 2)  # the library's colours, magenta last, end at hardware colour 255
WIDTH, HEIGHT = 160, 120


def rings(cx, cy):
    pixels = []
    for y in range(HEIGHT):
        for x in range(WIDTH):
            r = math.hypot(x - cx, (y - cy) * 1.2)
            pixels.append(0 if r > 58 else 1 + int(r / 2 + 3 * math.sin(math.atan2(y - cy, x - cx) * 5)) % COLOURS)
    return pixels


def test_screenshot_of_a_cycling_library():
    directory = harness.temp_dir()
    write(os.path.join(directory, "one.png"), png_bytes(WIDTH, HEIGHT, rings(80, 60), PALETTE))
    write(os.path.join(directory, "two.png"), png_bytes(WIDTH, HEIGHT, rings(86, 56), PALETTE))
    lib = os.path.join(directory, "flame.tlb")
    tlbtool("new", lib, os.path.join(directory, "one.png"))
    tlbtool("add", lib, os.path.join(directory, "two.png"), "--cut", f"0,0,{WIDTH},{HEIGHT}", "--disp", "0,0")
    tlbtool("cycle", lib, "A", START + 1, COLOURS, 1)
    with Editor("readme", directory) as editor:
        editor.menu("r")
        editor.choose_file("flame.tlb")
        editor.session.move(560, 150)
        editor.wait_for(lambda s: listing_band(s, 1) > 30, "both frames listed", timeout=12)
        first = editor.shot()
        later = editor.wait_for(lambda s: s.pixel(*swatch_point(START + 1)) != first.pixel(*swatch_point(START + 1)),
                                "the range cycling")
        assert frame_pixel(later, 80, 20) != (0, 0, 0), "the frame is drawn"
        editor.shot("screenshot")
        path = os.path.join(harness.ARTEFACTS, "readme-screenshot.png")
        shutil.copyfile(path, os.path.join(harness.ARTEFACTS, "screenshot.png"))
        if os.environ.get("MORVEK_SCREENSHOT"):
            shutil.copyfile(path, os.environ["MORVEK_SCREENSHOT"])
        editor.key("q")
        assert editor.wait_exit() == 0


if __name__ == "__main__":
    harness.run_tests([test_screenshot_of_a_cycling_library])
