"""Steps shared by the editor's end-to-end tests: starting morvek in a private
X server, choosing menu entries, files and dialog values with the pointer and
the keyboard as a person would, reading the screen back, and building the
same libraries with tlbtool to compare bytes."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import harness  # noqa: E402
from pictures import Library, pcx_bytes, png_bytes  # noqa: E402,F401

MAGENTA = (255, 0, 255)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)

# " Edit" drop-down: item text rows (absolute y of the middle of each line)
MENU_Y = {"n": 15, "r": 23, "a": 31, "c": 39, "x": 47, "s": 55, "l": 63, "y": 71, "e": 87, "u": 95, "^": 103,
          "d": 111, "m": 119, "i": 127, "p": 135}
EDIT_TITLE = (40, 5)
EMBLEM_TITLE = (10, 5)
ABOUT_ITEM = (20, 14)

# Dialog rectangles on the 640 x 480 screen (x, y, w, h of the root)
FSEL = (161, 141, 318, 198)
NAME_ROW = (165, 164, 475, 181)  # the selector's name field (x1, y1, x2, y2)
SETTINGS = (117, 199, 406, 82)  # its frame lies one pixel outside the root
CYCLE = (156, 142, 328, 68)

# Field order of the frame settings dialog (Tab goes to the next one)
FIELDS = ["cut_x", "cut_y", "width", "height", "disp_x", "disp_y", "palette_start", "method"]


def shown(rgb8):
    """What the screen shows for an 8-bit colour stored in the 6-bit palette."""
    return tuple((c >> 2) * 255 // 63 for c in rgb8)


def near(a, b, tolerance=5):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def tlbtool(*args):
    path = harness.binary("tlbtool")
    done = subprocess.run([path, *map(str, args)], capture_output=True, text=True)
    assert done.returncode == 0, (args, done.stdout, done.stderr)
    return done.stdout


def write(path, blob):
    with open(path, "wb") as f:
        f.write(blob)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Editor:
    """morvek running in its own X server, started in a scratch directory."""

    def __init__(self, name, directory, arguments=()):
        self.session = harness.Session(name)
        self.directory = directory
        self.started = time.time()
        self.session.start([harness.binary("morvek"), *arguments], cwd=directory,
                           env={"ASAN_OPTIONS": "detect_leaks=0"})
        self.session.wait_for(lambda s: menu_bar_shown(s), timeout=20, what="menu bar")

    def close(self):
        self.session.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def shot(self, label=None):
        return self.session.screenshot(label)

    def wait_for(self, predicate, what, timeout=10):
        return self.session.wait_for(predicate, timeout=timeout, what=what)

    # -- menu ------------------------------------------------------------
    def menu(self, letter):
        """Opens " Edit" by resting on it, rests on the entry until it is drawn highlighted and presses it.
        The pointer stays left of and above every dialog the entry opens."""
        s = self.session
        s.hover(*EDIT_TITLE, lambda scr: scr.pixel(32, 50) == WHITE and scr.count(WHITE, 33, 11, 136, 90) > 100,
                "Edit drop-down")
        s.hover(60, MENU_Y[letter], lambda scr: item_highlighted(scr, letter), f"Edit entry {letter!r} highlighted")
        s.press()

    def about(self):
        s = self.session
        s.hover(*EMBLEM_TITLE, lambda scr: scr.count(WHITE, 0, 11, 82, 19) > 60, "about drop-down")
        s.move(*ABOUT_ITEM, settle=0.2)
        s.press()

    def key(self, *names):
        self.session.key(*names)

    def type(self, text):
        self.session.type(text)

    def click(self, x, y, button=1):
        self.session.click(x, y, button)

    # -- file selector ---------------------------------------------------
    def wait_selector(self):
        return self.wait_for(lambda scr: dialog_shown(scr, FSEL), "file selector")

    def choose_file(self, name, label=None):
        """Types the name into the selector's name field and selects it."""
        screen = self.wait_selector()
        if label:
            self.shot(label)
        self.key("Escape")
        self.type(name)
        self.session.wait_still(NAME_ROW, "the typed name drawn in the selector")
        self.key("Return")       # the typed name takes effect
        # after Select the selector reads the mouse with one more poll, which takes (and drops) a key
        # waiting by then, and nothing on the screen shows when that poll is over: the next key keeps
        # that distance, as a person's would
        time.sleep(0.2)
        self.key("Return")       # and is chosen
        self.wait_for(lambda scr: not dialog_shown(scr, FSEL), "file selector closed")
        return screen

    # -- frame settings dialog -------------------------------------------
    def wait_settings(self):
        return self.wait_for(lambda scr: dialog_shown(scr, SETTINGS), "frame settings dialog")

    def settings(self, values=None, label=None, adding=False):
        """Sets the named fields (cut_x, width, ...), then Done with Return. When adding, Palette
        Start is shown only, and Tab passes over it."""
        self.wait_settings()
        if label:
            self.shot(label)
        order = [f for f in FIELDS if not (adding and f == "palette_start")]
        current = 0
        for field in order:
            if not values or field not in values:
                continue
            target = order.index(field)
            while current < target:
                self.key("Tab")
                current += 1
            self.key("Escape")
            self.type(str(values[field]))
        if values and label:
            x, y, w, h = SETTINGS
            self.session.wait_still((x, y, x + w - 1, y + h - 1), "the typed values drawn")
            self.shot(label + "-typed")
        self.key("Return")
        self.wait_for(lambda scr: not dialog_shown(scr, SETTINGS), "frame settings closed")

    def answer_number(self, number, label=None, another=False):
        """Answers the input box (Copy, Loop start, the frame commands), which is green like an alert. With
        another, a second box follows at once (Move's place): its own title and answer are waited for."""
        box = (200, 150, 440, 330)
        self.wait_for(alert_shown, "input box")
        if label:
            self.session.wait_still(box, "the input box drawn")
            self.shot(label)
        self.key("Escape")
        self.type(str(number))
        if another:
            typed = self.session.wait_still(box, "the answer drawn")
            self.key("Return")
            self.session.wait_change(typed, box, "the next input box")
            return
        self.key("Return")
        self.wait_for(lambda scr: not alert_shown(scr), "input box closed")

    def wait_exit(self, timeout=10):
        return self.session.wait_exit(timeout)

    def save_and_quit(self, name, quit_key="q"):
        """Save to name through the file selector, then quit; the editor must end with 0."""
        self.menu("s")
        self.choose_file(name)
        self.wait_file(name)
        self.key(quit_key)
        assert self.wait_exit() == 0

    def wait_file(self, name, timeout=10):
        """Waits until the editor has written name in its directory (Save renames a finished file there)."""
        harness.wait_file(os.path.join(self.directory, name), timeout, f"{name} saved")


def dialog_shown(screen, rect):
    """The white frame of a dialog root on its left and right edges."""
    x, y, w, h = rect
    mid = y + h // 2
    return screen.pixel(x, mid) == WHITE and screen.pixel(x + w - 1, mid) == WHITE and \
        screen.pixel(x, mid + 5) == WHITE and screen.pixel(x + w - 1, mid - 5) == WHITE


def item_highlighted(screen, letter):
    """The entry's line of the " Edit" drop-down drawn inverted, white behind black letters."""
    y = MENU_Y[letter]
    return screen.count(WHITE, 33, y - 4, 136, y + 3) > 500


def menu_bar_shown(screen):
    """White text pixels of " Edit" in the bar."""
    return screen.count(WHITE, 40, 0, 79, 9) > 10


def text_pixels(screen, x1, y1, x2, y2):
    return screen.count(WHITE, x1, y1, x2, y2)


def listing_band(screen, index):
    """White pixels of listing line index (rows 14 + 8 index .. 21 + 8 index from x 432)."""
    top = 14 + 8 * index
    return text_pixels(screen, 432, top, 639, top + 7)


def swatch_point(colour):
    return (27 * (colour % 16) + 13, 224 + 16 * (colour // 16) + 2)


def mark_pixels(screen, colour, side):
    """White pixels where a range letter goes: side 'left' (x + 4) or 'right' (x + 15)."""
    x = 27 * (colour % 16) + (4 if side == "left" else 15)
    y = 224 + 16 * (colour // 16) + 4
    return text_pixels(screen, x, y, x + 7, y + 7)


def frame_pixel(screen, x, y, x_disp=0, y_disp=0):
    return screen.pixel(24 - x_disp + x, max(28 - y_disp, 12) + y)


def alert_shown(screen, x1=200, y1=150, x2=440, y2=330):
    """The alert box's green fill."""
    return screen.count((0, 255, 0), x1, y1, x2, y2) > 1500


passes = harness.passes


def settled(editor, check, what, timeout=10):
    """Waits until everything check asserts holds on one screenshot (drawing can be caught half
    done on a busy machine); on a timeout the check's own failure is raised."""
    return editor.session.settled(check, what, timeout=timeout)
