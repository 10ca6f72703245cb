"""Drives a real program in a private X server: pointer and key events through
xdotool, screenshots through ImageMagick's import, read back as RGB pixels."""
import os
import subprocess
import sys
import tempfile
import time

BUILD = os.environ.get("MORVEK_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test"))
SOURCE = os.environ.get("MORVEK_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
ARTEFACTS = os.environ.get("MORVEK_ARTEFACTS", os.path.join(BUILD, "artefacts"))
SAMPLES = os.path.join(SOURCE, "..", "shared", "samples")
TEST_DATA = os.path.join(SOURCE, "tests", "data")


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


class Session:
    """A private Xvfb of 640x480x24 and the program under test inside it."""

    def __init__(self, name, width=640, height=480):
        self.name = name
        os.makedirs(ARTEFACTS, exist_ok=True)
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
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
        self.env = dict(os.environ, DISPLAY=self.display)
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

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- input --------------------------------------------------------------
    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True)

    def move(self, x, y, settle=0.08):
        self.xdotool("mousemove", x, y)
        time.sleep(settle)

    def hover(self, x, y, predicate, what, timeout=10.0):
        """Rests the pointer on (x, y) until predicate(screen) holds. Now and then a
        program misses one motion right after it starts; the move is then made again."""
        deadline = time.time() + timeout
        nudge = 0
        while time.time() < deadline:
            self.move(x + nudge, y, settle=0.05)
            retry = time.time() + 0.7
            while time.time() < min(retry, deadline):
                screen = self.screenshot()
                if predicate(screen):
                    return screen
                time.sleep(0.05)
            nudge = 1 - nudge
        self.screenshot(f"timeout-{what.replace(' ', '-')}")
        raise AssertionError(f"timed out waiting for {what}")

    def press(self, button=1, hold=0.1):
        """A press and release the polled mouse cannot miss."""
        self.xdotool("mousedown", button)
        time.sleep(hold)
        self.xdotool("mouseup", button)
        time.sleep(0.08)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.press(button)

    def double_click(self, x, y):
        self.move(x, y)
        for _ in range(2):
            self.xdotool("mousedown", 1)
            time.sleep(0.04)
            self.xdotool("mouseup", 1)
            time.sleep(0.04)

    def key(self, *names, delay=0.06):
        for name in names:
            self.xdotool("key", "--delay", "30", name)
            time.sleep(delay)

    def type(self, text):
        self.xdotool("type", "--delay", "40", text)
        time.sleep(0.08)

    def request_close(self, title="^Morvek$"):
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

    def wait_window(self, title="^Morvek$", timeout=10.0):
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
            subprocess.run(["convert", "ppm:-", path], input=blob, check=True)
        return screen

    def wait_for(self, predicate, timeout=10.0, interval=0.1, what="condition"):
        """Screenshots until predicate(screen) holds; returns that screen."""
        deadline = time.time() + timeout
        screen = None
        while time.time() < deadline:
            screen = self.screenshot()
            if predicate(screen):
                return screen
            if self.program and self.program.poll() is not None:
                break
            time.sleep(interval)
        self.screenshot(f"timeout-{what.replace(' ', '-')}")
        raise AssertionError(f"timed out waiting for {what}")


def run_tests(tests):
    """Runs the test functions in order; exits non-zero when one fails."""
    failed = 0
    for test in tests:
        try:
            test()
            print(f"ok   {test.__name__}")
        except Exception as error:  # every failure is reported, the rest still run
            failed += 1
            print(f"FAIL {test.__name__}: {error!r}")
            import traceback
            traceback.print_exc()
    sys.exit(1 if failed else 0)


def temp_dir():
    return tempfile.mkdtemp(prefix="morvek-e2e-")
