"""Alerts and the input box in a real X server: an alert answers Return and a
click, an alert without a default ignores Return, the input box and the number
box take their text from the keyboard, and the screen under every dialog comes
back."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

CORNER = (630, 470)


def is_grey(rgb):
    r, g, b = rgb
    return 150 <= r <= 230 and abs(r - g) < 12 and abs(g - b) < 12


def alert_box(width, height, screen_w=640, screen_h=480):
    """Top-left corner of a centred dialog, as the layout rules give it."""
    return (screen_w - width) // 2, (screen_h - height) // 2


def test_alerts_and_input_box():
    with harness.Session("alert") as s:
        s.start([harness.binary("toolkit_demo")])
        out = harness.Output(s.program.stdout)
        out.wait_line("ready")
        s.park(*CORNER)
        before = s.screenshot("before")
        assert not is_grey(before.pixel(320, 240))
        s.key("space")

        # Alert 1: lines of 19 and 14 characters, buttons OK and Cancel: 168 x 68.
        x1, y1 = alert_box(168, 68)
        shot = s.wait_for(lambda sc: is_grey(sc.pixel(x1 + 4, y1 + 6)), what="first alert")
        s.screenshot("alert1")
        assert is_grey(shot.pixel(x1 + 4, y1 + 6))
        assert not is_grey(shot.pixel(x1 - 3, y1 + 6)), "the box is wider than its layout"
        s.key("Return")
        assert out.wait_line("alert") == "alert 1"

        # Alert 2: buttons One, Two, Three without a default: 124 x 68.
        x2, y2 = alert_box(124, 68)
        s.wait_for(lambda sc: is_grey(sc.pixel(x2 + 4, y2 + 6)) and not is_grey(sc.pixel(x1 + 4, y1 + 6)),
                   what="second alert")
        already = len(out.pending())
        s.key("Return")

        def still_open(shot):
            assert is_grey(shot.pixel(x2 + 4, y2 + 6)), "the alert closed on Return"
        # nothing may happen: the alert stays for a while after Return, and answers nothing
        s.stays(still_open, 0.4, "the alert without a default after Return")
        assert not any(line.startswith("alert") for line in out.pending()[already:]), \
            "Return answered an alert without a default"
        s.screenshot("alert2")
        # Button 2 is 28 wide, centred: x = (124 - 28) // 2 = 48, y = 12 + 40.
        s.click(x2 + 48 + 14, y2 + 52 + 6)
        assert out.wait_line("alert") == "alert 2"

        # The input box: template "Name: " and ten positions holding "abc".
        xi, yi = alert_box(8 * 16 + 24, 60)
        shown = s.wait_for(lambda sc: is_grey(sc.pixel(xi + 4, yi + 6)), what="input box")
        box = (xi, yi, xi + 8 * 16 + 23, yi + 59)
        s.key("BackSpace")
        s.type("xyz")
        s.wait_change(shown, box, "the input box edited")
        s.wait_still(box, "the typed name drawn")
        s.screenshot("input-typed")
        s.key("Return")
        assert out.wait_line("input") == "input abxyz"

        # The number box starts with 7 and refuses letters.
        xn, yn = alert_box(8 * 10 + 24, 60)
        shown = s.wait_for(lambda sc: is_grey(sc.pixel(xn + 4, yn + 6)) and not is_grey(sc.pixel(xi + 4, yi + 6)),
                           what="number box")
        box = (xn, yn, xn + 8 * 10 + 23, yn + 59)
        s.type("a3")
        s.wait_change(shown, box, "the number box edited")
        s.wait_still(box, "the typed number drawn")
        s.screenshot("number-typed")
        s.key("Return")
        assert out.wait_line("number") == "number 73"
        assert out.wait_line("done") == "done 0"

        s.park(*CORNER)

        def restored(after):
            for y in range(150, 331, 3):
                for x in range(200, 441, 3):
                    assert after.pixel(x, y) == before.pixel(x, y), f"screen not restored at {x},{y}"
        s.settled(restored, "the screen under the dialogs restored")
        s.screenshot("after")
        s.key("q")
        assert s.wait_exit(10) == 0


if __name__ == "__main__":
    harness.run_tests([test_alerts_and_input_box])
