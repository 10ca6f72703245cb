"""Steps shared by the tests of the ways the editor ends: morvek started with a
HOME and an XDG_STATE_HOME of its own beside two small pictures, a library
built with the menu, the ending itself timed, and the libraries kept in the
state folder compared with what tlbtool builds from the same steps."""
import math
import os
import resource
import stat
import time

from editor_steps import MAGENTA, Editor, harness, listing_band, menu_bar_shown, png_bytes, read, tlbtool, write

PALETTE = [(int(127 + 120 * math.sin(i / 2.4)), 40 + 13 * i, int(127 + 120 * math.cos(i / 3.1))) for i in range(15)] + \
    [MAGENTA] + [(0, 0, 0)] * 240
WIDTH, HEIGHT = 32, 16
ENDING_SECONDS = 2.0  # every way of ending is over by then


def base_pixels():
    return [(x // 4 + 3 * (y // 4)) % 15 for y in range(HEIGHT) for x in range(WIDTH)]


def second_pixels():
    return [(p + 5) % 15 if 8 <= i % WIDTH < 16 else p for i, p in enumerate(base_pixels())]


def prepare(root):
    """The work folder of a scratch tree with the two pictures; returns its path."""
    directory = os.path.join(root, "work")
    os.makedirs(directory, exist_ok=True)
    write(os.path.join(directory, "base.png"), png_bytes(WIDTH, HEIGHT, base_pixels(), PALETTE))
    write(os.path.join(directory, "second.png"), png_bytes(WIDTH, HEIGHT, second_pixels(), PALETTE))
    return directory


class EndingEditor(Editor):
    """morvek in its own X server, in a scratch tree: work/ (the pictures, the
    current directory), home/ (HOME) and state/ (XDG_STATE_HOME, unless
    with_state is false, when the variable is taken away)."""

    def __init__(self, name, with_state=True, asan_options="", args=(), root=None, state=None, env=None):
        self.root = root or harness.temp_dir()
        self.directory = os.path.join(self.root, "work")
        self.home = os.path.join(self.root, "home")
        os.makedirs(self.home, exist_ok=True)
        prepare(self.root)
        self.state = (state or os.path.join(self.root, "state")) if with_state else None
        self.session = harness.Session(name)
        env = dict(env or {}, HOME=self.home, ASAN_OPTIONS="detect_leaks=0" + asan_options)
        if self.state:
            env["XDG_STATE_HOME"] = self.state
        else:
            self.session.env.pop("XDG_STATE_HOME", None)
        self.started = time.time()
        self.session.start([harness.binary("morvek"), *args], cwd=self.directory, env=env)
        self.session.wait_for(menu_bar_shown, timeout=20, what="menu bar")

    def picture(self, name):
        return os.path.join(self.directory, name)

    def kept_folder(self):
        if self.state:
            return os.path.join(self.state, "morvek")
        return os.path.join(self.home, ".local", "state", "morvek")

    def kept(self, prefix="unsaved-"):
        """Paths of the libraries kept (prefix "autosave-": the autosave files), oldest first."""
        folder = self.kept_folder()
        if not os.path.isdir(folder):
            return []
        return [os.path.join(folder, name) for name in sorted(os.listdir(folder)) if name.startswith(prefix)]

    # -- building ------------------------------------------------------------
    def new(self):
        """New from base.png with the values the dialog offers."""
        self.menu("n")
        self.choose_file("base.png")
        self.settings()
        self.wait_for(lambda s: listing_band(s, 0) > 30, "line of frame 1")

    def save(self, name):
        """Save under name in the work folder, with no question asked."""
        self.menu("s")
        self.choose_file(name)
        harness.wait_file(self.picture(name), 10, name + " saved")

    def copy(self, number, line):
        self.menu("c")
        self.answer_number(number)
        self.wait_for(lambda s: listing_band(s, line - 1) > 30, "line of frame %d" % line)

    # -- ending --------------------------------------------------------------
    def end(self, action):
        """Runs action (the ending), then waits for the program; returns its status,
        the seconds it took from the action and its lines on stderr."""
        begun = time.time()
        action()
        status = self.session.wait_exit(timeout=10)
        took = time.time() - begun
        lines = self.session.program.stderr.read().decode(errors="replace").splitlines()
        assert status is not None, "still running 10 s after the ending: " + repr(lines)
        return status, took, lines

    def signal(self, number):
        return lambda: self.session.program.send_signal(number)

    def kill_display(self):
        """The X server killed outright, leaving its lock and socket behind, which are removed."""
        xvfb = self.session.xvfb
        xvfb.kill()
        xvfb.wait()
        number = self.session.display.lstrip(":")
        for leftover in ("/tmp/.X%s-lock" % number, "/tmp/.X11-unix/X%s" % number):
            try:
                os.unlink(leftover)
            except OSError:
                pass


def forbid_core_files():
    """The default action of a crash signal dumps no core, in every program this test starts."""
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def assert_clean_end(status, took, lines, allowed):
    """Status among allowed (a signal's number negated when the program ended by it),
    within ENDING_SECONDS, and no line of the graphics library's own."""
    assert status in allowed, (status, lines)
    assert took < ENDING_SECONDS, (took, lines)
    assert not any("Allegro" in line for line in lines), lines


def assert_kept_once(editor, lines, reference_steps):
    """One library kept, named on one line of stderr, holding what tlbtool builds from the steps."""
    kept = editor.kept()
    assert len(kept) == 1, (kept, lines)
    assert lines.count("morvek: unsaved library kept in " + kept[0]) == 1, lines
    name = os.path.basename(kept[0])
    assert name.startswith("unsaved-") and name.endswith(".tlb") and len(name) == len("unsaved-YYYYMMDD-HHMMSS.tlb")
    assert read(kept[0]) == reference(editor, reference_steps)


def assert_nothing_kept(editor, lines):
    assert editor.kept() == [], editor.kept()
    assert not any("unsaved" in line for line in lines), lines


def assert_private_folders(editor, top):
    """The folders made for the kept library, from top down, have mode 0700."""
    folder = editor.kept_folder()
    while True:
        assert stat.S_IMODE(os.stat(folder).st_mode) == 0o700, folder
        if folder == top:
            break
        folder = os.path.dirname(folder)


def reference(editor, steps):
    """The library tlbtool builds in the scratch tree from steps: ("new",) (from base.png) or ("new", picture),
    ("copy", N), ("add", picture)."""
    path = os.path.join(editor.root, "reference.tlb")
    if os.path.exists(path):
        os.unlink(path)
    for step in steps:
        if step[0] == "new":
            tlbtool("new", path, editor.picture(step[1] if len(step) > 1 else "base.png"))
        elif step[0] == "add":
            tlbtool("add", path, editor.picture(step[1]))
        else:
            tlbtool(step[0], path, *step[1:])
    return read(path)
