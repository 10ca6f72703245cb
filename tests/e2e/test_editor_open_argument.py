"""A library named on the command line, as a file manager passes it through
the desktop entry's Exec line: the editor opens it as Reuse does and its file
selector starts in the library's folder; a library that cannot be read gets
Reuse's alert and the editor goes on without one."""
import os
import shlex

from editor_steps import (FSEL, MAGENTA, Editor, alert_shown, dialog_shown, frame_pixel, harness, listing_band, near,
                          png_bytes, shown, swatch_point, tlbtool, write)

ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "desktop", "morvek.desktop")
PALETTE = [(200, 40 + 20 * k, 60) for k in range(8)] + [MAGENTA] + [(0, 0, 0)] * 247
WIDTH, HEIGHT = 48, 32


def exec_arguments(path):
    """The entry's Exec line with %f replaced by path, as a file manager runs it; the program's name dropped."""
    with open(ENTRY) as f:
        line = next(line for line in f.read().splitlines() if line.startswith("Exec="))
    words = shlex.split(line[len("Exec="):])
    assert words[0] == "morvek" and "%f" in words, line
    return [path if word == "%f" else word for word in words[1:]]


def selector_rows(screen):
    """White pixels of the selector's first file row."""
    return screen.count((255, 255, 255), 165, 185, 300, 195)


def test_a_library_named_on_the_command_line_opens():
    folder = harness.temp_dir()
    picture = os.path.join(folder, "stand.png")
    write(picture, png_bytes(WIDTH, HEIGHT, [(x // 6) % 8 for y in range(HEIGHT) for x in range(WIDTH)], PALETTE))
    library = os.path.join(folder, "hero.tlb")
    tlbtool("new", library, picture)
    elsewhere = harness.temp_dir()  # the editor's own directory holds nothing
    with Editor("open-argument", elsewhere, exec_arguments(library)) as editor:
        editor.wait_for(lambda s: listing_band(s, 0) > 20 and near(frame_pixel(s, 0, 0), shown(PALETTE[0])) and
                        near(s.pixel(*swatch_point(248 + 1)), shown(PALETTE[1])), "hero.tlb shown at start")
        editor.shot("opened")
        editor.key("r")
        editor.wait_for(lambda s: dialog_shown(s, FSEL) and selector_rows(s) > 20, "the selector in hero.tlb's folder")
        editor.key("Escape", "Escape")
        editor.wait_for(lambda s: not dialog_shown(s, FSEL), "the selector left")
        editor.key("q")
        assert editor.wait_exit() == 0


def test_a_library_that_cannot_be_read_gets_an_alert():
    folder = harness.temp_dir()
    with Editor("open-argument-missing", folder, exec_arguments(os.path.join(folder, "missing.tlb"))) as editor:
        editor.wait_for(alert_shown, "the alert for missing.tlb")
        editor.shot("missing")
        editor.key("Return")
        editor.wait_for(lambda s: not alert_shown(s), "the alert closed")
        editor.key("n")  # the editor takes commands, without a library
        editor.wait_selector()
        editor.key("Escape", "Escape")
        editor.wait_for(lambda s: not dialog_shown(s, FSEL), "the selector left")
        editor.key("q")
        assert editor.wait_exit() == 0


if __name__ == "__main__":
    harness.run_tests([test_a_library_named_on_the_command_line_opens, test_a_library_that_cannot_be_read_gets_an_alert])
