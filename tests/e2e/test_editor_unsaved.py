"""Unsaved work as the editor ends: kept in the state folder when the display
is lost (also together with SIGTERM, as at a logout) and on q, under HOME when
XDG_STATE_HOME is not set; nothing kept after Save."""
import os
import signal
import time

from ending_steps import (EndingEditor, assert_clean_end, assert_kept_once, assert_nothing_kept, assert_private_folders,
                          harness, read, reference)


def test_the_lost_display_keeps_the_library():
    with EndingEditor("display-lost") as editor:
        editor.new()
        editor.copy(1, 2)
        status, took, lines = editor.end(editor.kill_display)
        assert_clean_end(status, took, lines, (1,))
        assert len(lines) == 2, lines
        assert lines[0].startswith("morvek: lost the display (") and lines[0].endswith(")"), lines
        assert_kept_once(editor, lines, [("new",), ("copy", 1)])


def test_the_lost_display_with_sigterm_ends_once():
    with EndingEditor("display-lost-sigterm") as editor:
        editor.new()

        def logout():
            editor.session.program.send_signal(signal.SIGTERM)
            editor.kill_display()
        status, took, lines = editor.end(logout)
        assert_clean_end(status, took, lines, (1, -signal.SIGTERM))
        assert_kept_once(editor, lines, [("new",)])


def test_q_keeps_unsaved_work_under_home_without_xdg_state_home():
    with EndingEditor("q-unsaved", with_state=False) as editor:
        editor.new()
        status, took, lines = editor.end(lambda: editor.key("q"))
        assert_clean_end(status, took, lines, (0,))
        assert_kept_once(editor, lines, [("new",)])
        assert_private_folders(editor, os.path.join(editor.home, ".local"))


def test_q_after_save_keeps_nothing():
    with EndingEditor("q-saved") as editor:
        editor.new()
        editor.menu("s")
        editor.choose_file("out.tlb")
        saved = editor.picture("out.tlb")
        deadline = time.time() + 5
        while not os.path.exists(saved) and time.time() < deadline:
            time.sleep(0.05)
        status, took, lines = editor.end(lambda: editor.key("q"))
        assert_clean_end(status, took, lines, (0,))
        assert_nothing_kept(editor, lines)
        assert lines == [], lines
        assert read(saved) == reference(editor, [("new",)])


if __name__ == "__main__":
    harness.run_tests([test_the_lost_display_keeps_the_library, test_the_lost_display_with_sigterm_ends_once,
                       test_q_keeps_unsaved_work_under_home_without_xdg_state_home, test_q_after_save_keeps_nothing])
