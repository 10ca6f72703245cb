"""Nothing lost: undo and redo over every kind of command, New over a change
keeping the library it replaces, Save asking before it replaces another file
or its own file that tlbtool changed meanwhile, `morvek LIB`, and the offer
of kept work at the next start."""
import os
import subprocess

from editor_steps import CYCLE, alert_shown, dialog_shown, listing_band, mark_pixels, swatch_point
from ending_steps import EndingEditor, harness, prepare, read, reference, tlbtool


def frames_in(path):
    """The frame count tlbtool reads from a library."""
    return int(tlbtool("info", path).split("entry count:")[1].split()[0]) - 1


def no_alert(screen):
    assert not alert_shown(screen), "an alert is shown"


def stderr_lines(editor):
    return editor.session.program.stderr.read().decode(errors="replace").splitlines()


def quit_and_lines(editor):
    editor.key("q")
    assert editor.wait_exit() == 0
    return stderr_lines(editor)


def cell_centre(colour):
    x, y = swatch_point(colour)
    return x, y + 6


def test_new_over_a_change_keeps_it_and_u_brings_it_back():
    with EndingEditor("undo-new") as editor:
        editor.new()
        editor.menu("n")
        editor.choose_file("second.png")
        editor.settings()
        harness.wait_until(lambda: editor.kept(), what="the replaced library kept")
        kept = editor.kept()
        assert len(kept) == 1, kept
        assert read(kept[0]) == reference(editor, [("new",)])
        before = editor.shot()
        editor.key("u")
        editor.session.wait_change(before, (0, 12, 431, 223), "the first library drawn again")
        editor.save("out.tlb")
        assert read(editor.picture("out.tlb")) == reference(editor, [("new",)])
        lines = quit_and_lines(editor)
        assert lines == ["morvek: unsaved library kept in " + kept[0]], lines


def test_undo_and_redo_over_every_command_kind():
    with EndingEditor("undo-redo") as editor:
        editor.new()
        editor.menu("a")
        editor.choose_file("second.png")
        editor.settings(adding=True)
        editor.wait_for(lambda s: listing_band(s, 1) > 30, "line of frame 2", timeout=12)
        editor.copy(1, 3)
        editor.menu("x")
        editor.menu("l")
        editor.answer_number(2)
        editor.menu("y")
        editor.wait_for(lambda s: dialog_shown(s, CYCLE), "colour-cycle dialog")
        editor.key("b")
        editor.click(*cell_centre(242), button=1)
        editor.click(*cell_centre(245), button=3)
        editor.wait_for(lambda s: mark_pixels(s, 245, "right") > 5, "range marks")
        editor.click(CYCLE[0] + 139 + 25, CYCLE[1] + 52 + 6)  # Done
        editor.wait_for(lambda s: not dialog_shown(s, CYCLE), "dialog closed")
        everything = reference(editor, [("new",), ("add", "second.png"), ("cycle", "A", 242, 4, 1, "forwards")])
        editor.save("all.tlb")
        assert read(editor.picture("all.tlb")) == everything

        # cycle, loop start, cut, copy and add undone: from the menu, then with u and Ctrl-Z in turn
        editor.menu("u")
        editor.session.move(600, 200)
        editor.wait_for(lambda s: mark_pixels(s, 245, "right") == 0, "the range undone")
        editor.shot("undone-from-the-menu")
        editor.key("ctrl+z", "u", "ctrl+z", "u")
        editor.save("first.tlb")
        assert read(editor.picture("first.tlb")) == reference(editor, [("new",)])
        editor.key("u")  # New undone: the empty editor
        editor.wait_for(lambda s: listing_band(s, 0) == 0, "the empty editor")
        editor.key("u")  # nothing more to undo
        # redo with Ctrl-Y and Shift-U in turn: New, add, copy, cut, loop start; the cycle from the menu
        editor.key("ctrl+y", "U", "ctrl+y", "U", "ctrl+y")
        editor.menu("^")
        editor.session.move(600, 200)
        editor.wait_for(lambda s: mark_pixels(s, 245, "right") > 5, "the range redone")
        editor.save("again.tlb")
        assert read(editor.picture("again.tlb")) == everything
        # a redo is dropped by a new change
        editor.key("u")
        editor.wait_for(lambda s: mark_pixels(s, 245, "right") == 0, "the range undone again")
        editor.copy(1, 3)
        editor.key("ctrl+y")
        editor.save("last.tlb")
        assert read(editor.picture("last.tlb")) == reference(editor, [("new",), ("add", "second.png"),
                                                                      ("copy", 1)])
        quit_and_lines(editor)


def test_save_onto_another_file_asks_and_cancel_leaves_it():
    with EndingEditor("save-asks") as editor:
        victim = editor.picture("victim.tlb")
        tlbtool("new", victim, editor.picture("base.png"))
        tlbtool("copy", victim, 1)
        original = read(victim)
        for answer in ("Escape", "Return"):  # Return on Cancel, the default
            editor.menu("s")
            editor.choose_file("victim.tlb")
            editor.wait_for(alert_shown, "the question before replacing victim.tlb")
            if answer == "Escape":
                editor.shot("replace-question")
            editor.key(answer)
            editor.wait_for(lambda s: not alert_shown(s), "question closed")
            assert read(victim) == original
        quit_and_lines(editor)
    assert read(victim) == original


def test_save_after_tlbtool_add_asks_and_cancel_leaves_its_frames():
    root = harness.temp_dir()
    lib = os.path.join(prepare(root), "lib.tlb")
    tlbtool("new", lib, os.path.join(root, "work", "base.png"))
    with EndingEditor("save-changed-on-disk", args=["lib.tlb"], root=root) as editor:
        editor.wait_for(lambda s: listing_band(s, 0) > 30, "lib.tlb opened at start")
        editor.copy(1, 2)
        tlbtool("add", lib, editor.picture("second.png"))
        tlbtool("add", lib, editor.picture("base.png"))
        theirs = read(lib)
        editor.menu("s")
        editor.choose_file("lib.tlb")
        editor.wait_for(alert_shown, "the question: changed on disk")
        editor.shot("changed-on-disk")
        editor.key("Return")
        editor.wait_for(lambda s: not alert_shown(s), "question closed")
        assert read(lib) == theirs and frames_in(lib) == 3
        quit_and_lines(editor)
    assert read(lib) == theirs


def test_morvek_lib_opens_it_and_a_refused_file_gets_reuses_alert():
    root = harness.temp_dir()
    lib = os.path.join(prepare(root), "hero.tlb")
    tlbtool("new", lib, os.path.join(root, "work", "base.png"))
    tlbtool("copy", lib, 1)
    with EndingEditor("open-at-start", args=["hero.tlb"], root=root) as editor:
        editor.wait_for(lambda s: listing_band(s, 0) > 30 and listing_band(s, 1) > 30, "hero.tlb played")
        # nothing changed: q keeps nothing
        assert quit_and_lines(editor) == []
    with open(editor.picture("broken.tlb"), "wb") as f:
        f.write(b"HLIB" + bytes(8) + b"ELIT" + bytes(20))
    with EndingEditor("open-refused", args=["broken.tlb"], root=root) as editor:
        editor.wait_for(alert_shown, "Reuse's alert for broken.tlb")
        editor.key("Return")
        screen = editor.wait_for(lambda s: not alert_shown(s), "alert closed")
        assert listing_band(screen, 0) == 0
        assert quit_and_lines(editor) == []


def test_the_next_start_offers_kept_work_once():
    with EndingEditor("recovery-none") as editor:
        editor.session.stays(no_alert, 1.5, "no offer with nothing kept")
        editor.new()
        editor.copy(1, 2)
        lines = quit_and_lines(editor)
    first = editor.kept()
    assert len(first) == 1 and lines == ["morvek: unsaved library kept in " + first[0]], (first, lines)
    listing = subprocess.run([harness.binary("morvek"), "--list-unsaved"], capture_output=True, text=True,
                             env=dict(os.environ, XDG_STATE_HOME=editor.state, HOME=editor.home))
    assert listing.returncode == 0, listing
    assert listing.stdout.startswith(first[0] + "  ") and listing.stdout.endswith("  2 frames\n"), listing.stdout

    with EndingEditor("recovery-reuse", root=editor.root) as again:
        again.wait_for(alert_shown, "the recovery alert")
        again.shot("recovery-alert")
        again.key("Return")  # Reuse
        again.wait_for(lambda s: not alert_shown(s) and listing_band(s, 0) > 30, "the kept library reused")
        # still unsaved: q keeps it again, and as it is kept already, in the same file
        lines = quit_and_lines(again)
    assert again.kept() == first and lines == ["morvek: unsaved library kept in " + first[0]], (again.kept(), lines)

    with EndingEditor("recovery-later", root=editor.root) as later:
        later.wait_for(alert_shown, "the recovery alert for the work kept again")
        later.key("Escape")  # Later
        screen = later.wait_for(lambda s: not alert_shown(s), "alert closed")
        assert listing_band(screen, 0) == 0
        assert quit_and_lines(later) == []
    with EndingEditor("recovery-offered", root=editor.root) as after:
        after.session.stays(no_alert, 1.5, "no offer: every kept library was offered once")
        assert quit_and_lines(after) == []
    assert after.kept() == first


if __name__ == "__main__":
    harness.run_tests([test_new_over_a_change_keeps_it_and_u_brings_it_back,
                       test_undo_and_redo_over_every_command_kind,
                       test_save_onto_another_file_asks_and_cancel_leaves_it,
                       test_save_after_tlbtool_add_asks_and_cancel_leaves_its_frames,
                       test_morvek_lib_opens_it_and_a_refused_file_gets_reuses_alert,
                       test_the_next_start_offers_kept_work_once])
