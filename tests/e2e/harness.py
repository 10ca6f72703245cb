"""Drives a real program in a private X server: pointer and key events through
xdotool, screenshots through ImageMagick's import, read back as RGB pixels.
Every wait polls for what it waits for and fails with a message naming it."""
import atexit
import contextlib
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

BUILD = os.environ.get("MORVEK_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test"))
SOURCE = os.environ.get("MORVEK_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
ARTEFACTS = os.environ.get("MORVEK_ARTEFACTS", os.path.join(BUILD, "artefacts"))
SAMPLES = os.path.join(SOURCE, "tests", "data", "samples")
TEST_DATA = os.path.join(SOURCE, "tests", "data")


def wait_until(predicate, timeout=10.0, what="condition", interval=0.05):
    """Calls predicate until it gives a true value, and returns that value; fails naming what was awaited."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)  # between two looks


def wait_file(path, timeout=10.0, what=None):
    """Waits until path exists (a program that writes through a temporary file and renames it has then
    finished writing it)."""
    wait_until(lambda: os.path.exists(path), timeout, what or f"{path} to be written")


def passes(check):
    """A wait predicate from a check that asserts: true once the check passes."""
    def predicate(screen):
        try:
            check(screen)
            return True
        except AssertionError:
            return False
    return predicate


# -- a private home --------------------------------------------------------
_private_home = None  # (HOME, XDG_STATE_HOME) of the running test, set by private_home()


@contextlib.contextmanager
def private_home():
    """A temporary HOME and XDG_STATE_HOME in os.environ for one test, so that every program the test
    starts (and every Session it opens) sees them; both are removed afterwards."""
    global _private_home
    root = tempfile.mkdtemp(prefix="morvek-home-")
    home, state = os.path.join(root, "home"), os.path.join(root, "state")
    os.mkdir(home)
    os.mkdir(state)
    saved = {name: os.environ.get(name) for name in ("HOME", "XDG_STATE_HOME")}
    os.environ["HOME"], os.environ["XDG_STATE_HOME"] = home, state
    outer, _private_home = _private_home, (home, state)
    try:
        yield home, state
    finally:
        _private_home = outer
        for name, value in saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        shutil.rmtree(root, ignore_errors=True)


def binary(name):
    """Path of a built program: morvek, tlbtool or a test program."""
    for sub in ("editor", "tools", "tests", "gfx", "toolkit", ""):
        path = os.path.join(BUILD, sub, name)
        if os.path.exists(path):
            return path
    raise FileNotFoundError(name)


class Screen:
    """One screenshot: pixel(x, y) gives (r, g, b) in 8 bits a component."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def region(self, x1=0, y1=0, x2=None, y2=None):
        """The bytes of the inclusive rectangle, for comparing two screenshots."""
        x2 = self.width - 1 if x2 is None else x2
        y2 = self.height - 1 if y2 is None else y2
        return b"".join(self.data[(y * self.width + x1) * 3:(y * self.width + x2 + 1) * 3] for y in range(y1, y2 + 1))

    def count(self, rgb, x1=0, y1=0, x2=None, y2=None):
        """Pixels of colour rgb in the inclusive rectangle."""
        x2 = self.width - 1 if x2 is None else x2
        y2 = self.height - 1 if y2 is None else y2
        rgb = tuple(rgb)
        return sum(1 for y in range(y1, y2 + 1) for x in range(x1, x2 + 1) if self.pixel(x, y) == rgb)


def _parse_ppm(blob):
    parts = []
    pos = 0
    while len(parts) < 4:
        while blob[pos:pos + 1].isspace():
            pos += 1
        if blob[pos:pos + 1] == b"#":
            pos = blob.index(b"\n", pos) + 1
            continue
        end = pos
        while not blob[end:end + 1].isspace():
            end += 1
        parts.append(blob[pos:end])
        pos = end
    assert parts[0] == b"P6" and parts[3] == b"255", parts[:4]
    width, height = int(parts[1]), int(parts[2])
    return Screen(width, height, blob[pos + 1:pos + 1 + width * height * 3])


def _arrow():
    """The arrow pointer, hot spot top left, as the layer's data draws it: 'o'
    the mask colour, '#' the data colour (the first shape of the pointer art)."""
    with open(os.path.join(SOURCE, "gfx", "builtin_pointers.cpp")) as source:
        rows = re.findall(r'"([o#.]{16})"', source.read())
    return rows[:16]


ARROW = _arrow()


def pointer_at(screen, x, y):
    """True when the arrow pointer is drawn with its hot spot at (x, y): its mask pixels share one colour,
    its data pixels share one colour, and no pixel right beside the arrow has the mask's colour. (So the
    arrow is found only where the background around it has another colour than its mask.)"""
    mask, data, beside = set(), set(), set()
    for row, line in enumerate(ARROW):
        for column, shape in enumerate(line):
            px, py = x + column, y + row
            if not (0 <= px < screen.width and 0 <= py < screen.height):
                continue
            if shape == "o":
                mask.add(screen.pixel(px, py))
            elif shape == "#":
                data.add(screen.pixel(px, py))
            elif any(0 <= row + dr < 16 and 0 <= column + dc < 16 and ARROW[row + dr][column + dc] == "o"
                     for dr, dc in ((-1, 0), (1, 0), (0, -1), (0, 1))):
                beside.add(screen.pixel(px, py))
    return len(mask) == 1 and len(data) <= 1 and bool(beside) and mask.isdisjoint(beside)


def _label(what):
    return re.sub(r"[^A-Za-z0-9]+", "-", what).strip("-")[:60]


class Output:
    """A program's stdout, read line by line in the background."""

    def __init__(self, stream):
        self.lines = queue.Queue()
        self.seen = []
        self.ended = threading.Event()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for raw in stream:
            self.lines.put(raw.decode().strip())
        self.ended.set()

    def wait_line(self, prefix, timeout=10.0):
        """The first line from now on that starts with prefix; the lines passed over are kept in seen."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=0.1)
            except queue.Empty:
                continue
            self.seen.append(line)
            if line.startswith(prefix):
                return line
        raise AssertionError(f"no line {prefix!r} within {timeout:g} s; saw {self.seen}")

    def pending(self):
        """Every line read so far, those already seen included."""
        while True:
            try:
                self.seen.append(self.lines.get_nowait())
            except queue.Empty:
                return self.seen

    def rest(self, timeout=10.0):
        """Every line once the program has closed its output."""
        if not self.ended.wait(timeout):
            raise AssertionError(f"the program's output did not end within {timeout:g} s")
        return self.pending()


class Session:
    """A private Xvfb of 640x480x24 and the program under test inside it. The programs see the running
    test's private HOME and XDG_STATE_HOME (a session opened outside run_tests makes its own)."""

    def __init__(self, name, width=640, height=480):
        self.name = name
        os.makedirs(ARTEFACTS, exist_ok=True)
        self.own_home = None
        env = dict(os.environ)
        if _private_home is None:
            self.own_home = tempfile.mkdtemp(prefix="morvek-home-")
            env["HOME"] = os.path.join(self.own_home, "home")
            env["XDG_STATE_HOME"] = os.path.join(self.own_home, "state")
            os.mkdir(env["HOME"])
            os.mkdir(env["XDG_STATE_HOME"])
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self.env = dict(env, DISPLAY=self.display)
        self.program = None
        self.shots = 0

    # -- the program -------------------------------------------------------
    def start(self, argv, cwd=None, env=None):
        full_env = dict(self.env)
        if env:
            full_env.update(env)
        self.program = subprocess.Popen(argv, cwd=cwd, env=full_env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return self.program

    def wait_exit(self, timeout=10):
        """Exit status of the program, or None when it is still running."""
        try:
            return self.program.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def close(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        self.xvfb.terminate()
        try:
            self.xvfb.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.xvfb.kill()
            self.xvfb.wait()
        if self.own_home:
            shutil.rmtree(self.own_home, ignore_errors=True)
            self.own_home = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- input --------------------------------------------------------------
    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True)

    def move(self, x, y, settle=0.08):
        self.xdotool("mousemove", x, y)
        # the pointer rests here long enough for a polled mouse to see it here, not only where it goes next
        time.sleep(settle)

    def hover(self, x, y, predicate, what, timeout=10.0):
        """Rests the pointer on (x, y) until predicate(screen) holds. Now and then a
        program misses one motion right after it starts; the move is then made again."""
        deadline = time.monotonic() + timeout
        nudge = 0
        while time.monotonic() < deadline:
            self.move(x + nudge, y, settle=0.05)
            retry = time.monotonic() + 0.7
            while time.monotonic() < min(retry, deadline):
                screen = self.screenshot()
                if predicate(screen):
                    return screen
                self._check_running(what)
                time.sleep(0.05)  # between two looks
            nudge = 1 - nudge
        self._timed_out(what, timeout)

    def park(self, x, y, what=None, timeout=10.0):
        """Moves the pointer to (x, y) and waits until the program has drawn its arrow there (see
        pointer_at); returns that screen. When the motion is missed the pointer goes one pixel aside and back."""
        what = what or f"the pointer drawn at ({x}, {y})"
        deadline = time.monotonic() + timeout
        while True:
            self.xdotool("mousemove", x, y)
            retry = time.monotonic() + 1.0
            while time.monotonic() < min(retry, deadline):
                screen = self.screenshot()
                if pointer_at(screen, x, y):
                    return screen
                self._check_running(what)
                time.sleep(0.05)  # between two looks
            if time.monotonic() >= deadline:
                self._timed_out(what, timeout)
            self.xdotool("mousemove", x + 1, y)

    def press(self, button=1):
        """A plain click, as a touchpad's tap sends it: the program keeps every press and release
        between two of its polls, so nothing has to be held."""
        self.xdotool("click", button)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.press(button)

    def double_click(self, x, y):
        self.move(x, y)
        # two plain clicks within the double-click time
        self.xdotool("click", "--repeat", "2", "--delay", "60", 1)

    def key(self, *names, delay=0):
        """Keys wait in the program's queue and are taken in order, so nothing is waited for here; a
        caller that needs a pace between them gives a delay."""
        for name in names:
            self.xdotool("key", "--delay", "30", name)
            if delay:
                time.sleep(delay)  # the pace the caller asked for

    def type(self, text):
        self.xdotool("type", "--delay", "40", text)

    def request_close(self, title=r"^Morvek( - .+)?( \*)?$"):
        """Sends WM_DELETE_WINDOW to every window with that title, as a window
        manager's close button does; returns how many windows were found."""
        import ctypes
        import ctypes.util

        found = subprocess.run(["xdotool", "search", "--name", title], env=self.env,
                               stdout=subprocess.PIPE, text=True).stdout.split()
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]

        connection = x11.XOpenDisplay(self.display.encode())
        if not connection:
            raise RuntimeError("cannot open the display")
        for window in map(int, found):
            event = ClientMessage()
            event.type = 33  # ClientMessage
            event.window = window
            event.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
            event.format = 32
            event.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
            x11.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
        x11.XFlush(connection)
        x11.XCloseDisplay(connection)
        return len(found)

    def wait_window(self, title=r"^Morvek( - .+)?( \*)?$", timeout=10.0):
        """Id of the first window with that title, once it is mapped."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], env=self.env,
                                   stdout=subprocess.PIPE, text=True).stdout.split()
            if found:
                return found[0]
            time.sleep(0.05)
        raise AssertionError(f"no window named {title}")

    # -- the screen ---------------------------------------------------------
    def screenshot(self, label=None):
        """Reads the whole X screen; with a label the picture is kept as an artefact."""
        blob = subprocess.run(["import", "-display", self.display, "-window", "root", "-depth", "8", "ppm:-"],
                              env=self.env, check=True, stdout=subprocess.PIPE).stdout
        screen = _parse_ppm(blob)
        if label:
            self.shots += 1
            path = os.path.join(ARTEFACTS, f"{self.name}-{label}.png")
            subprocess.run(["convert", "ppm:-", path], input=blob, env=self.env, check=True)
        return screen

    def _check_running(self, what):
        if self.program and self.program.poll() is not None:
            self.screenshot(f"ended-{_label(what)}")
            raise AssertionError(f"the program ended (status {self.program.returncode}) while waiting for {what}")

    def _timed_out(self, what, timeout):
        self.screenshot(f"timeout-{_label(what)}")
        raise AssertionError(f"timed out after {timeout:g} s waiting for {what}")

    def wait_for(self, predicate, timeout=10.0, interval=0.1, what="condition"):
        """Screenshots until predicate(screen) holds; returns that screen."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screenshot()
            if predicate(screen):
                return screen
            self._check_running(what)
            if time.monotonic() >= deadline:
                self._timed_out(what, timeout)
            time.sleep(interval)  # between two looks

    def settled(self, check, what, timeout=10.0):
        """Waits until everything check(screen) asserts holds on one screenshot (drawing can be caught half
        done on a busy machine); on a timeout the check's own failure is raised."""
        try:
            return self.wait_for(passes(check), timeout=timeout, what=what)
        except AssertionError:
            check(self.screenshot())
            raise

    def wait_change(self, reference, rect, what, timeout=10.0):
        """Waits until the rectangle (x1, y1, x2, y2) differs from the reference screenshot's."""
        before = reference.region(*rect)
        return self.wait_for(lambda screen: screen.region(*rect) != before, timeout=timeout, what=what)

    def wait_still(self, rect, what, quiet=0.3, timeout=10.0):
        """Waits until the rectangle (x1, y1, x2, y2) stays the same on every screenshot for quiet seconds;
        returns the last of them."""
        deadline = time.monotonic() + timeout
        last, since = None, None
        while True:
            screen = self.screenshot()
            now = time.monotonic()
            part = screen.region(*rect)
            if part != last:
                last, since = part, now
            elif now - since >= quiet:
                return screen
            self._check_running(what)
            if now >= deadline:
                self._timed_out(what, timeout)
            time.sleep(0.05)  # between two looks

    def stays(self, check, seconds, what, interval=0.1):
        """Checks check(screen) on screenshot after screenshot for the given seconds, a period in which
        nothing may happen; fails at the first screenshot where it does not hold. Returns the last one."""
        deadline = time.monotonic() + seconds
        while True:
            screen = self.screenshot()
            try:
                check(screen)
            except AssertionError as error:
                self.screenshot(f"broken-{_label(what)}")
                raise AssertionError(f"{what} did not hold: {error}") from None
            self._check_running(what)
            if time.monotonic() >= deadline:
                return screen
            time.sleep(interval)  # between two looks within the period


def run_tests(tests):
    """Runs the test functions in order, each with its own private home; exits non-zero when one fails."""
    failed = 0
    for test in tests:
        try:
            with private_home():
                test()
            print(f"ok   {test.__name__}")
        except Exception as error:  # every failure is reported, the rest still run
            failed += 1
            print(f"FAIL {test.__name__}: {error!r}")
            import traceback
            traceback.print_exc()
    sys.exit(1 if failed else 0)


_temp_dirs = []


def temp_dir():
    """A scratch directory, removed when the test program ends."""
    path = tempfile.mkdtemp(prefix="morvek-e2e-")
    if not _temp_dirs:
        atexit.register(lambda: [shutil.rmtree(d, ignore_errors=True) for d in _temp_dirs])
    _temp_dirs.append(path)
    return path
