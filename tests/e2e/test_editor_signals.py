"""The ending signals: Ctrl-C (SIGINT), SIGTERM and SIGHUP end the editor the
normal way, from the command loop and from inside a dialog, whose command is
abandoned, with the unsaved library kept; crash signals end it by their
default action."""
import os
import signal

from ending_steps import EndingEditor, assert_clean_end, assert_kept_once, forbid_core_files, harness


def ended_by(number):
    """The statuses of a program that ended by signal number: raised again, or 128 + number."""
    return (-number, 128 + number)


def test_sigint_keeps_the_new_library():
    with EndingEditor("sigint") as editor:
        editor.new()
        status, took, lines = editor.end(editor.signal(signal.SIGINT))
        assert_clean_end(status, took, lines, ended_by(signal.SIGINT))
        assert_kept_once(editor, lines, [("new",)])
        assert len(lines) == 1, lines


def test_sigterm_in_the_frame_settings_abandons_the_add():
    with EndingEditor("sigterm") as editor:
        editor.new()
        editor.menu("a")
        editor.choose_file("second.png")
        editor.wait_settings()
        status, took, lines = editor.end(editor.signal(signal.SIGTERM))
        assert_clean_end(status, took, lines, ended_by(signal.SIGTERM))
        assert_kept_once(editor, lines, [("new",)])


def test_sighup_in_the_file_selector_keeps_the_copy():
    with EndingEditor("sighup") as editor:
        editor.new()
        editor.copy(1, 2)
        editor.menu("a")
        editor.wait_selector()
        status, took, lines = editor.end(editor.signal(signal.SIGHUP))
        assert_clean_end(status, took, lines, ended_by(signal.SIGHUP))
        assert_kept_once(editor, lines, [("new",), ("copy", 1)])


def test_crash_signals_end_by_their_default_action():
    forbid_core_files()
    for number in (signal.SIGSEGV, signal.SIGABRT):
        # a sanitizer's own report would stand in for the default action
        thread_options = (os.environ.get("TSAN_OPTIONS", "") + " handle_segv=0").strip()
        with EndingEditor("crash-%d" % number, asan_options=":handle_segv=0",
                          env={"TSAN_OPTIONS": thread_options}) as editor:
            status, took, lines = editor.end(editor.signal(number))
            assert_clean_end(status, took, lines, (-number,))


if __name__ == "__main__":
    harness.run_tests([test_sigint_keeps_the_new_library, test_sigterm_in_the_frame_settings_abandons_the_add,
                       test_sighup_in_the_file_selector_keeps_the_copy,
                       test_crash_signals_end_by_their_default_action])
