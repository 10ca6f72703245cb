"""Delete, Move, Insert and Replace in the editor, as a person uses them: the
Edit menu's four entries chosen with the pointer, then the same four by their
keys, each answered in its input box (and for Insert and Replace the file
selector and the frame settings dialog). The library saved at the end equals
what tlbtool makes by the same steps, and the README's step says what was
done."""
import math
import os
import re

from editor_steps import (MAGENTA, WHITE, Editor, frame_pixel, harness, item_highlighted, near, png_bytes, read,
                          shown, tlbtool, write)

PALETTE = [(int(127 + 120 * math.sin(i / 2.4)), int(127 + 120 * math.sin(i / 2.4 + 2.1)),
            int(127 + 120 * math.sin(i / 2.4 + 4.2))) for i in range(15)] + [MAGENTA] + [(0, 0, 0)] * 240
WIDTH, HEIGHT = 64, 32
README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")
EDIT_TITLE = (40, 5)


def rings(shift=0):
    return [(int(math.hypot(x - 32, y - 16) / 3) + shift) % 15 for y in range(HEIGHT) for x in range(WIDTH)]


def spots(pixels, places, shift):
    """pixels with the listed (x, y) turned to other colours: a difference frame."""
    changed = list(pixels)
    for x, y in places:
        changed[y * WIDTH + x] = (changed[y * WIDTH + x] + shift) % 15
    return changed


def in_the_editor():
    with open(README) as f:
        text = f.read()
    return re.sub(r"\s+", " ", text[text.index("### In the editor"):text.index("### With tlbtool")])


def open_edit_menu(editor, label=None):
    """Rests on " Edit" until the drop-down is drawn down to its last entry, 120 pixels wide."""
    def whole(screen):
        return screen.pixel(32, 50) == WHITE and screen.pixel(153, 50) == WHITE and \
            screen.pixel(32, 138) == WHITE and screen.count(WHITE, 33, 107, 152, 138) > 150
    screen = editor.session.hover(*EDIT_TITLE, whole, "the Edit drop-down with the frame commands")
    if label:
        editor.shot(label)
    return screen


def choose_entry(editor, letter, label=None):
    open_edit_menu(editor, label)
    editor.session.hover(60, {"d": 111, "m": 119, "i": 127, "p": 135}[letter],
                         lambda s: item_highlighted(s, letter), f"entry {letter!r} highlighted")
    if label:
        editor.shot(label + "-highlighted")
    editor.session.press()


def test_the_four_frame_commands_by_menu_and_by_key():
    section = in_the_editor()
    for fragment in ("`d` (**D Delete Frame**), `m` (**M Move Frame**), `i` (**I Insert Frame**) and `p` "
                     "(**P rePlace Frame**) work on any frame: each asks for its number in the same way as Copy.",
                     "Move then asks for the place the frame goes to;",
                     "Insert asks for the number the new frame gets (one past the last adds it at the end).",
                     "Insert and Replace then take a picture through the selector and the dialog, as Add does;"):
        assert fragment in section, f"the README no longer says {fragment!r}; change this test with it"

    directory = harness.temp_dir()
    base = rings()
    pictures = {
        "base.png": base,
        "f2.png": spots(base, [(16, 8), (18, 9)], 7),
        "f3.png": spots(base, [(40, 20), (41, 20), (50, 3)], 5),
        "f4.png": spots(base, [(3, 30)], 9),
        "ins.png": spots(base, [(10, 10), (30, 12)], 4),
        "rep.png": rings(3),  # a new base: the difference frames are encoded again against it
        "ins2.png": spots(base, [(60, 1)], 2),
        "rep2.png": spots(rings(3), [(33, 16), (34, 16)], 6),
    }
    for name, pixels in pictures.items():
        write(os.path.join(directory, name), png_bytes(WIDTH, HEIGHT, pixels, PALETTE))
    rep_colour = shown(PALETTE[pictures["rep.png"][16 * WIDTH + 32]])

    with Editor("frame-edits", directory) as editor:
        editor.key("n")
        editor.choose_file("base.png")
        editor.settings()
        for name in ("f2.png", "f3.png", "f4.png"):
            editor.key("a")
            editor.choose_file(name)
            editor.settings(adding=True)
        editor.key("c")
        editor.answer_number(2)  # 5 frames: frame 5 shows frame 2

        # the four entries with the pointer
        choose_entry(editor, "i", label="menu-insert")
        editor.answer_number(2, label="input-insert")
        editor.choose_file("ins.png", label="selector-insert")
        editor.settings(label="settings-insert", adding=True)
        choose_entry(editor, "p")
        editor.answer_number(1, label="input-replace")
        editor.choose_file("rep.png")
        editor.settings(label="settings-replace", adding=True)
        # frame 1 is drawn again at once, the new base
        editor.wait_for(lambda s: near(frame_pixel(s, 32, 16), rep_colour), "the new frame 1 drawn", timeout=12)
        choose_entry(editor, "m", label="menu-move")
        editor.answer_number(5, label="input-move", another=True)
        editor.answer_number(1, label="input-move-to")
        choose_entry(editor, "d", label="menu-delete")
        editor.answer_number(3, label="input-delete")

        # and by their keys: 5 frames now, so 6 adds at the end
        editor.key("i")
        editor.answer_number(6)
        editor.choose_file("ins2.png")
        editor.settings(adding=True)
        editor.key("p")
        editor.answer_number(3)
        editor.choose_file("rep2.png")
        editor.settings(adding=True)
        editor.key("m")
        editor.answer_number(2, another=True)
        editor.answer_number(6)
        editor.key("d")
        editor.answer_number(1)
        # a number that is no frame does nothing, and asks nothing more
        editor.key("m")
        editor.answer_number(9)
        editor.key("d")
        editor.answer_number(0)

        editor.key("s")
        editor.choose_file("out.tlb")
        editor.wait_file("out.tlb")
        editor.key("q")
        assert editor.wait_exit() == 0

    ref = os.path.join(directory, "ref.tlb")
    path = lambda name: os.path.join(directory, name)  # noqa: E731
    tlbtool("new", ref, path("base.png"))
    for name in ("f2.png", "f3.png", "f4.png"):
        tlbtool("add", ref, path(name), "--cut", "0,0,64,32", "--disp", "0,0", "--method", "23")
    tlbtool("copy", ref, 2)
    tlbtool("insert", ref, 2, path("ins.png"))
    tlbtool("replace", ref, 1, path("rep.png"))
    tlbtool("move", ref, 5, 1)
    tlbtool("delete", ref, 3)
    tlbtool("insert", ref, 6, path("ins2.png"))
    tlbtool("replace", ref, 3, path("rep2.png"))
    tlbtool("move", ref, 2, 6)
    tlbtool("delete", ref, 1)
    saved = read(path("out.tlb"))
    assert saved == read(ref), "the editor's library differs from tlbtool's"
    assert "frame count: 5\n" in tlbtool("info", ref)
    tlbtool("check", path("out.tlb"))


if __name__ == "__main__":
    harness.run_tests([test_the_four_frame_commands_by_menu_and_by_key])
