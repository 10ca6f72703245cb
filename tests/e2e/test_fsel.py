"""The file selector in a real X server: browsing into a directory and back
with the pointer, a typed mask that takes effect on the first Select and
closes on the second, double and right clicks on files, single clicks that
do not accept, extension and place buttons, and Cancel."""
import os
import queue
import threading

import harness

# Geometry of the selector tree, centred on the 640x480 screen (root at 161, 141).
ROOT_X, ROOT_Y = 161, 141
LIST = (169, 185, 312, 312)                 # the 16 rows
BOX = (ROOT_X, ROOT_Y, ROOT_X + 317, ROOT_Y + 197)


def row(k):
    return (240, 188 + 8 * k)


PARENT = (185, 173)
SELECT = (270, 327)
CANCEL = (378, 327)
NAME_FIELD = (300, 172)


def ext_button(k):                          # k = 0..4 under the fixed "*"
    return (388, 201 + 12 * k)


def drive_button(d):                        # d = 0 for "A"
    return (452, 191 + 12 * d)


def make_tree():
    top = harness.temp_dir()
    for d in ("alpha", "beta", "alpha/deep"):
        os.makedirs(os.path.join(top, d))
    for f in ("anim.tlb", "zz.tlb", "frame1.pcx", "readme", "notes.txt", "alpha/inner.tlb"):
        with open(os.path.join(top, f), "wb") as handle:
            handle.write(b"x")
    return top + "/"


class Selector:
    """fsel_demo in its own X server, its result lines read as they come."""

    def __init__(self, name, directory, mask="*.tlb", home=None, extra=()):
        self.session = harness.Session(name)
        env = {"HOME": home} if home else None
        argv = [harness.binary("fsel_demo"), directory, mask, "Choose a file", *extra]
        self.process = self.session.start(argv, cwd=directory, env=env)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        assert self.line() == "ready"
        self.session.park(600, 440)
        self.session.wait_for(selector_drawn, what="selector drawn")
        self.shown = self.session.wait_still(BOX, "the selector's first drawing finished")
        # a motion the program draws the pointer for: its input is running before the first press
        self.session.park(590, 430)

    def _read(self):
        for raw in self.process.stdout:
            self.lines.put(raw.decode().rstrip("\n"))

    def line(self, timeout=10):
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("no output from fsel_demo")

    def result(self):
        values = {}
        for _ in range(3):
            key, _, value = self.line().partition("=")
            values[key] = value
        return values

    def still_open(self, wait=0.6):
        try:
            line = self.lines.get(timeout=wait)
        except queue.Empty:
            return True
        raise AssertionError(f"the selector closed: {line!r}")

    def rows_changed_after(self, action, label):
        """Runs action and waits until the list rows are drawn differently, and then until they are
        drawn to the end; the pointer is away from the list on both screenshots compared."""
        s = self.session
        before = s.park(600, 440)
        action()
        s.park(600, 440)
        s.wait_change(before, LIST, f"list after {label}")
        after = s.wait_still(LIST, f"list after {label} drawn to the end")
        s.screenshot(label)
        return after

    def close(self):
        self.session.close()


def selector_drawn(screen):
    return screen.count((255, 255, 255), *BOX) > 200


def rows(screen):
    x1, y1, x2, y2 = LIST
    return [screen.pixel(x, y) for y in range(y1, y2 + 1) for x in range(x1, x2 + 1)]


def test_browse_into_a_directory_and_back():
    top = make_tree()
    sel = Selector("fsel-browse", top)
    try:
        s = sel.session
        s.screenshot("start")
        sel.rows_changed_after(lambda: s.click(*row(0)), "into-alpha")     # alpha/
        sel.rows_changed_after(lambda: s.click(*PARENT), "back-to-top")
        assert rows(s.screenshot()) == rows(sel.shown), "the top directory is listed again"
        sel.rows_changed_after(lambda: s.click(*row(0)), "into-alpha-again")
        s.double_click(*row(1))                                          # alpha/inner.tlb
        assert sel.result() == {"ok": "1", "path": top + "alpha/", "name": "inner.tlb"}
        assert s.wait_exit() == 0
    finally:
        sel.close()


def test_typed_mask_takes_effect_then_select_closes():
    top = make_tree()
    sel = Selector("fsel-mask", top)
    try:
        s = sel.session
        s.key("Escape")
        s.type("*.txt")
        sel.rows_changed_after(lambda: s.key("Return"), "mask-txt")
        assert sel.still_open(), "the first Select only filters"
        s.click(*SELECT)
        assert sel.result() == {"ok": "1", "path": top, "name": "*.txt"}
    finally:
        sel.close()


def test_single_clicks_on_two_files_then_cancel():
    top = make_tree()
    sel = Selector("fsel-cancel", top)
    try:
        s = sel.session
        s.click(*row(2))                                                 # anim.tlb
        assert sel.still_open()
        s.click(*row(3))                                                 # zz.tlb: another row, no accept
        assert sel.still_open()
        s.screenshot("two-files-clicked")
        s.click(*CANCEL)
        assert sel.result() == {"ok": "0", "path": top, "name": "zz.tlb"}
    finally:
        sel.close()


def test_right_click_accepts_and_extension_buttons_filter():
    top = make_tree()
    sel = Selector("fsel-right", top, extra=("twice",))
    try:
        s = sel.session
        s.click(*row(3), button=3)                                       # zz.tlb at once
        assert sel.result() == {"ok": "1", "path": top, "name": "zz.tlb"}
        # Second run: the buttons read tlb, pcx, c, h, txt; the last one lists notes.txt.
        # Between the runs the pointer is hidden; it is drawn again once the second one has read its
        # directory, and the selector drawn after that is the second one.
        s.park(600, 440, what="the pointer of the second run")
        s.wait_for(selector_drawn, what="the second run's selector")
        s.wait_still(BOX, "the second run's selector drawn to the end")
        sel.rows_changed_after(lambda: s.click(*ext_button(4)), "ext-txt")
        s.double_click(*row(2))
        assert sel.result() == {"ok": "1", "path": top, "name": "notes.txt"}
    finally:
        sel.close()


def test_drive_button_lists_the_home_place():
    top = make_tree()
    home = harness.temp_dir()
    with open(os.path.join(home, "mine.tlb"), "wb") as handle:
        handle.write(b"x")
    sel = Selector("fsel-drive", top + "alpha/", home=home)
    try:
        s = sel.session
        s.screenshot("drives")
        sel.rows_changed_after(lambda: s.click(*drive_button(3)), "drive-d-home")
        s.double_click(*row(0))                                          # home/mine.tlb
        assert sel.result() == {"ok": "1", "path": home + "/", "name": "mine.tlb"}
    finally:
        sel.close()


if __name__ == "__main__":
    harness.run_tests([test_browse_into_a_directory_and_back, test_typed_mask_takes_effect_then_select_closes,
                       test_single_clicks_on_two_files_then_cancel, test_right_click_accepts_and_extension_buttons_filter,
                       test_drive_button_lists_the_home_place])
