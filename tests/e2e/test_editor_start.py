"""Start-up and the way out: the menu bar and its drop-downs, the about alert,
commands ignored on an empty library, and "q", "E Exit" and closing the
window ending the process with status 0."""

from editor_steps import (EDIT_TITLE, WHITE, Editor, alert_shown, dialog_shown, harness, menu_bar_shown,
                          settled)



def test_menu_about_and_q():
    with Editor("start", harness.temp_dir()) as editor:
        # the X screen catches up with the new palette a moment after the bar is drawn
        editor.wait_for(lambda s: menu_bar_shown(s) and s.count(WHITE, 0, 12, 639, 479) < 400,
                        "the menu bar with only the pointer below it")
        editor.shot("menu-bar")
        screen = editor.session.hover(*EDIT_TITLE, lambda s: s.count(WHITE, 33, 11, 136, 90) > 300, "Edit drop-down")
        editor.shot("edit-menu")
        assert screen.pixel(32, 50) == WHITE and screen.pixel(153, 50) == WHITE  # the box's frame

        editor.about()
        def check_about(screen):
            # "Morvek" and "07/11/02" under "Stop!" with one OK button: a box of 80 x 68 centred
            assert screen.pixel(281, 240) == (0, 255, 0) and screen.pixel(358, 240) == (0, 255, 0)
            assert screen.pixel(278, 240) == (0, 0, 0) and screen.pixel(361, 240) == (0, 0, 0)
            assert screen.count(WHITE, 281, 224, 358, 251) > 60, "two lines of text"
            assert screen.count(WHITE, 300, 257, 340, 271) > 10, "the OK button"
        settled(editor, check_about, "about alert")
        editor.shot("about")
        editor.key("Return")

        def check_closed(screen):
            assert not alert_shown(screen)
            assert screen.count(WHITE, 0, 12, 639, 479) < 400
            assert screen.count(WHITE, 40, 0, 79, 9) > 10, "the title is back to normal"
        settled(editor, check_closed, "about closed")

        # Add, Cut, Delete, Move, Insert and Replace do nothing on an empty library; Return, Space and F5 do nothing
        editor.key("a", "x", "d", "m", "i", "p", "Return", "space", "F5")

        def nothing_opened(screen):
            assert not dialog_shown(screen, (161, 141, 318, 198)), "no file selector"
            assert not alert_shown(screen), "no input box"
            assert screen.count(WHITE, 0, 12, 639, 479) < 400
        # nothing may happen: the screen stays as it is for a while after the keys
        editor.session.stays(nothing_opened, 0.8, "the empty editor after a, x, d, m, i, p, Return, Space and F5")
        editor.key("q")
        assert editor.wait_exit() == 0


def test_exit_from_the_menu():
    with Editor("exit", harness.temp_dir()) as editor:
        editor.menu("e")
        assert editor.wait_exit() == 0


def close(editor):
    assert editor.session.request_close() > 0, "morvek's window"


def test_closing_the_window_exits():
    with Editor("close", harness.temp_dir()) as editor:
        close(editor)
        assert editor.wait_exit() == 0
    # also from inside a modal dialog: the file selector of New ends and so does the program
    with Editor("close-dialog", harness.temp_dir()) as editor:
        editor.menu("n")
        editor.wait_selector()
        close(editor)
        assert editor.wait_exit() == 0


if __name__ == "__main__":
    harness.run_tests([test_menu_about_and_q, test_exit_from_the_menu, test_closing_the_window_exits])
