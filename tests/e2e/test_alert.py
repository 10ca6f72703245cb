"""Alerts and the input box in a real X server: an alert answers Return and a
click, an alert without a default ignores Return, the input box and the number
box take their text from the keyboard, and the screen under every dialog comes
back."""
import os
import queue
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

CORNER = (630, 470)


def is_grey(rgb):
    r, g, b = rgb
    return 150 <= r <= 230 and abs(r - g) < 12 and abs(g - b) < 12


class Output:
    """The program's stdout, read line by line in the background."""

    def __init__(self, stream):
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for raw in stream:
            self.lines.put(raw.decode().strip())

    def wait_line(self, prefix, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                line = self.lines.get(timeout=0.1)
            except queue.Empty:
                continue
            self.seen.append(line)
            if line.startswith(prefix):
                return line
        raise AssertionError(f"no line {prefix!r}; saw {self.seen}")

    def pending(self):
        while True:
            try:
                self.seen.append(self.lines.get_nowait())
            except queue.Empty:
                return self.seen


def alert_box(width, height, screen_w=640, screen_h=480):
    """Top-left corner of a centred dialog, as the layout rules give it."""
    return (screen_w - width) // 2, (screen_h - height) // 2


def test_alerts_and_input_box():
    with harness.Session("alert") as s:
        s.start([harness.binary("toolkit_demo")])
        out = Output(s.program.stdout)
        out.wait_line("ready")
        s.move(*CORNER)
        time.sleep(0.2)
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
        time.sleep(0.4)
        assert not any(line.startswith("alert") for line in out.pending()[already:]), \
            "Return answered an alert without a default"
        shot = s.screenshot("alert2")
        assert is_grey(shot.pixel(x2 + 4, y2 + 6)), "the alert closed on Return"
        # Button 2 is 28 wide, centred: x = (124 - 28) // 2 = 48, y = 12 + 40.
        s.click(x2 + 48 + 14, y2 + 52 + 6)
        assert out.wait_line("alert") == "alert 2"

        # The input box: template "Name: " and ten positions holding "abc".
        xi, yi = alert_box(8 * 16 + 24, 60)
        s.wait_for(lambda sc: is_grey(sc.pixel(xi + 4, yi + 6)), what="input box")
        s.key("BackSpace")
        s.type("xyz")
        time.sleep(0.3)
        s.screenshot("input-typed")
        s.key("Return")
        assert out.wait_line("input") == "input abxyz"

        # The number box starts with 7 and refuses letters.
        xn, yn = alert_box(8 * 10 + 24, 60)
        s.wait_for(lambda sc: is_grey(sc.pixel(xn + 4, yn + 6)) and not is_grey(sc.pixel(xi + 4, yi + 6)),
                   what="number box")
        s.type("a3")
        time.sleep(0.3)
        s.screenshot("number-typed")
        s.key("Return")
        assert out.wait_line("number") == "number 73"
        assert out.wait_line("done") == "done 0"

        s.move(*CORNER)
        time.sleep(0.3)
        after = s.screenshot("after")
        for y in range(150, 331, 3):
            for x in range(200, 441, 3):
                assert after.pixel(x, y) == before.pixel(x, y), f"screen not restored at {x},{y}"
        s.key("q")
        assert s.wait_exit(10) == 0


if __name__ == "__main__":
    harness.run_tests([test_alerts_and_input_box])
