"""The menu bar in a real X server: a drop-down opens when the pointer rests
on a title, its items highlight under the pointer, a left press on an item
sends its message and the screen under the drop-down comes back."""
import queue
import threading

import harness

# Geometry of menu_demo's tree (absolute pixels, inclusive).
DESK_TITLE = (16, 1, 63, 9)
EDIT_TITLE = (64, 1, 111, 9)
EDIT_BOX = (63, 11, 184, 40)      # the box widened by its outside frame
DESK_BOX = (15, 11, 152, 28)
CUT_ITEM = (64, 20, 183, 27)
ADD_ITEM = (64, 12, 183, 19)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
AWAY = (600, 420)                  # a place far from the menu


class Program:
    """menu_demo in its own X server, with its output lines read as they come."""

    def __init__(self, name):
        self.session = harness.Session(name)
        self.process = self.session.start([harness.binary("menu_demo")])
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        assert self.next_line() == "ready"

    def _read(self):
        for raw in self.process.stdout:
            self.lines.put(raw.decode().rstrip("\n"))

    def next_line(self, timeout=10):
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("no output from menu_demo")

    def no_line(self, wait=0.5):
        try:
            line = self.lines.get(timeout=wait)
        except queue.Empty:
            return
        raise AssertionError(f"unexpected output {line!r}")

    def close(self):
        self.session.close()


def region(screen, rect):
    x1, y1, x2, y2 = rect
    return [screen.pixel(x, y) for y in range(y1, y2 + 1) for x in range(x1, x2 + 1)]


def count(screen, rgb, rect):
    return screen.count(rgb, *rect)


def centre(rect):
    return ((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)


def test_drop_down_opens_highlights_and_sends_its_message():
    program = Program("menu-choose")
    try:
        s = program.session
        s.move(*AWAY)
        before = s.wait_for(lambda sc: count(sc, WHITE, (0, 0, 639, 10)) > 4000, what="menu bar drawn")
        s.screenshot("bar")
        assert count(before, WHITE, EDIT_BOX) == 0, "nothing drawn below the bar yet"

        # Resting on the title opens its drop-down without any button.
        opened = s.hover(*centre(EDIT_TITLE), lambda sc: count(sc, WHITE, EDIT_BOX) > 1500, what="drop-down open")
        s.screenshot("open")
        assert count(opened, BLACK, EDIT_TITLE) > count(before, BLACK, EDIT_TITLE), "title highlighted"

        # The item under the pointer is drawn inverted; moving on moves the highlight.
        s.move(*centre(ADD_ITEM))
        lit = s.hover(*centre(CUT_ITEM), lambda sc: count(sc, BLACK, CUT_ITEM) > 600, what="item highlighted")
        s.screenshot("highlight")
        assert count(lit, BLACK, ADD_ITEM) < 400, "the item left is drawn normal again"

        s.press(1)
        assert program.next_line() == 'message 10 title 4 item 11 "  X Cut Frame"'
        s.park(*AWAY)

        def restored(after):
            assert region(after, EDIT_BOX) == region(before, EDIT_BOX), "screen under the drop-down restored"
            assert region(after, EDIT_TITLE) == region(before, EDIT_TITLE), "title drawn normal"
        s.settled(restored, "the drop-down gone")
        s.screenshot("after-message")
    finally:
        program.close()


def test_next_title_swaps_and_leaving_closes():
    program = Program("menu-swap")
    try:
        s = program.session
        s.move(*AWAY)
        before = s.wait_for(lambda sc: count(sc, WHITE, (0, 0, 639, 10)) > 4000, what="menu bar drawn")
        s.hover(*centre(DESK_TITLE), lambda sc: count(sc, WHITE, DESK_BOX) > 1000, what="desk drop-down open")
        swapped = s.hover(*centre(EDIT_TITLE), lambda sc: count(sc, WHITE, EDIT_BOX) > 1500, what="edit drop-down open")
        s.screenshot("swapped")
        left_part = (DESK_BOX[0], DESK_BOX[1], EDIT_BOX[0] - 1, DESK_BOX[3])
        assert region(swapped, left_part) == region(before, left_part), "first drop-down's background restored"

        # A press on the title itself chooses nothing; the button press is reported.
        s.press(1)
        assert program.next_line().startswith("button at ")
        # The wait the press ended closed the drop-down; passing over its items opens nothing.
        s.move(*centre(CUT_ITEM))
        s.move(*AWAY)
        closed = s.wait_for(lambda sc: region(sc, EDIT_BOX) == region(before, EDIT_BOX), what="drop-down closed")
        s.screenshot("closed")
        assert region(closed, (0, 0, 639, 10)) == region(before, (0, 0, 639, 10))
        program.no_line()

        # Keys reach the program; "q" ends it.
        s.key("x")
        assert program.next_line() == "key 120"
        s.key("q")
        assert program.next_line() == "key 113"
        assert s.wait_exit() == 0
    finally:
        program.close()


if __name__ == "__main__":
    harness.run_tests([test_drop_down_opens_highlights_and_sends_its_message, test_next_title_swaps_and_leaving_closes])
