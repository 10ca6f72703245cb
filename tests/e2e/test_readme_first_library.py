"""The README's "Your first library" steps in the editor, done as written:
each step's words are looked up in the README (so the steps and this test
change together) and then done with the keys and the pointer they name. The
library saved at the end holds what the steps made, and Reuse opens it."""
import math
import os
import re

from editor_steps import (CYCLE, FSEL, MAGENTA, Editor, dialog_shown, frame_pixel, harness, listing_band, near, png_bytes,
                          shown, swatch_point, tlbtool, write)

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")
PALETTE = [(int(127 + 110 * math.sin(i / 2.4)), int(127 + 110 * math.sin(i / 2.4 + 2.1)),
            int(110 + 100 * math.sin(i / 2.4 + 4.2))) for i in range(15)] + [MAGENTA] + [(0, 0, 0)] * 240
WIDTH, HEIGHT = 64, 48
FIRST, LAST = 242, 245  # the cycle range: library colours 2 to 5 at palette start 240


def in_the_editor():
    """The steps of "### In the editor", whitespace made single."""
    with open(README) as f:
        text = f.read()
    section = text[text.index("### In the editor"):text.index("### With tlbtool")]
    return re.sub(r"\s+", " ", section)


def says(section, *fragments):
    for fragment in fragments:
        assert fragment in section, f"the README no longer says {fragment!r}; change this test with it"


def stripes(shift):
    return [(x // 4 + shift) % 15 for y in range(HEIGHT) for x in range(WIDTH)]


def cell_centre(colour):
    x, y = swatch_point(colour)
    return x, y + 6


def test_your_first_library_as_the_readme_says():
    section = in_the_editor()
    directory = harness.temp_dir()
    write(os.path.join(directory, "stand.png"), png_bytes(WIDTH, HEIGHT, stripes(0), PALETTE))
    write(os.path.join(directory, "walk.png"), png_bytes(WIDTH, HEIGHT, stripes(5), PALETTE))

    says(section, "1. Start `morvek` in the folder with your pictures.")
    with Editor("readme-first-library", directory) as editor:
        says(section, "Rest the pointer on **Edit** and press the left button on **N New Tlb**",
             "The file selector's name field holds the mask `*.png`",
             "press Escape to empty the field, type the picture's name and press Return twice.")
        editor.menu("n")
        screen = editor.wait_selector()
        assert screen.count((255, 255, 255), 220, 168, 260, 176) > 20, "the name field shows the mask"
        editor.choose_file("stand.png")

        says(section, "Return is Done. Frame 1 appears with its listing line and the library's colours in the grid")
        editor.settings()
        editor.wait_for(lambda s: near(frame_pixel(s, 0, 0), shown(PALETTE[0])) and listing_band(s, 0) > 20 and
                        near(s.pixel(*swatch_point(FIRST)), shown(PALETTE[FIRST - 240])), "frame 1, its listing and colours")

        says(section, "`a` (**A Add Frame**) adds a frame cut from another picture, through the selector and the "
             "dialog of steps 2 and 3.")
        editor.key("a")
        editor.choose_file("walk.png")
        editor.settings(adding=True)
        says(section, "`c` (**C Copy Frame**) adds one that shows an earlier frame again: press Escape, type that "
             "frame's number and press Return.", "`l` (**L Loop Start**) asks in the same way")
        editor.key("c")
        editor.answer_number(1)
        editor.key("l")
        editor.answer_number(2)

        says(section, "`y` (**Y cYcle Tlb**): press `A`, click the range's first colour in the grid with the left "
             "button and its last with the right one, then Done.", "The colours rotate as soon as the dialog closes.")
        editor.key("y")
        editor.wait_for(lambda s: dialog_shown(s, CYCLE), "colour-cycle dialog")
        editor.key("A")
        editor.click(*cell_centre(FIRST), button=1)
        editor.click(*cell_centre(LAST), button=3)
        editor.click(CYCLE[0] + 139 + 25, CYCLE[1] + 52 + 6)  # Done
        editor.wait_for(lambda s: not dialog_shown(s, CYCLE), "colour-cycle dialog closed")
        editor.wait_for(lambda s: not near(s.pixel(*swatch_point(FIRST)), shown(PALETTE[FIRST - 240])), "the range turning")

        says(section, "`s` (**S Save Tlb**): the selector holds `*.tlb`; press Escape, type a name ending in `.tlb` "
             "and press Return twice.", "`r` (**R Reuse Tlb**) opens it again later in the same way.")
        editor.key("s")
        editor.choose_file("hero.tlb")
        editor.wait_file("hero.tlb")
        editor.key("r")
        editor.choose_file("hero.tlb")
        editor.wait_for(lambda s: listing_band(s, 0) > 20, "hero.tlb open again")
        editor.key("q")
        assert editor.wait_exit() == 0

    info = tlbtool("info", os.path.join(directory, "hero.tlb"))
    assert "frame count: 3\n" in info, info
    assert f"A: first {FIRST} length {LAST - FIRST + 1} period 1 forwards" in info, info


def test_escape_on_the_empty_name_field_leaves_the_selector():
    directory = harness.temp_dir()
    write(os.path.join(directory, "stand.png"), png_bytes(WIDTH, HEIGHT, stripes(0), PALETTE))
    with Editor("readme-selector-escape", directory) as editor:
        editor.key("n")
        editor.wait_selector()
        editor.key("Escape")
        editor.session.stays(lambda s: dialog_shown(s, FSEL), 0.5, "the selector after the first Escape")
        editor.key("Escape")
        editor.wait_for(lambda s: not dialog_shown(s, FSEL), "the selector left")
        editor.key("n")  # the editor is back at its menu and takes commands again
        editor.wait_selector()
        editor.key("Escape", "Escape")
        editor.wait_for(lambda s: not dialog_shown(s, FSEL), "the selector left again")
        editor.key("q")
        assert editor.wait_exit() == 0


if __name__ == "__main__":
    harness.run_tests([test_your_first_library_as_the_readme_says, test_escape_on_the_empty_name_field_leaves_the_selector])
