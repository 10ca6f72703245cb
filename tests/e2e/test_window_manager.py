"""The editor under real window managers (openbox, xfwm4) on a 1920x1080
desktop: --fullscreen gives a full screen window with its state set, a window
made full screen and back by the window manager shows the picture centred and
then back in place, the window tells the desktop who it is (class, process,
name, icon), and plain clicks, as taps send them, work the menu and an alert."""
import os
import shutil
import signal
import subprocess

from editor_steps import WHITE, harness

BLACK = (0, 0, 0)
GREEN = (0, 255, 0)
MANAGERS = {
    "openbox": ["openbox"],
    "xfwm4": ["dbus-run-session", "--", "xfwm4", "--compositor=off"],  # its settings are read over a session bus
}


class Desktop:
    """An Xvfb of 1920x1080 with a window manager, and morvek in it."""

    def __init__(self, name, manager, args=(), cwd=None):
        self.session = harness.Session(f"{name}-{manager}", 1920, 1080)
        # the manager and whatever it starts form one process group, ended together
        self.manager = subprocess.Popen(MANAGERS[manager], env=dict(self.session.env, NO_AT_BRIDGE="1"),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            harness.wait_until(lambda: self.wmctrl("-m").returncode == 0, what=f"{manager} running")
            env = {"ASAN_OPTIONS": "detect_leaks=0", "MORVEK_SCALE": ""}
            self.session.start([harness.binary("morvek"), *args], cwd=cwd or harness.temp_dir(), env=env)
        except BaseException:
            self.__exit__()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.session.close()
        os.killpg(self.manager.pid, signal.SIGTERM)
        self.manager.wait()

    def wmctrl(self, *args):
        return subprocess.run(["wmctrl", *args], env=self.session.env, capture_output=True, text=True)

    def window(self):
        """Id of morvek's managed window, as the window manager lists it."""
        def listed():
            for line in self.wmctrl("-l", "-p").stdout.splitlines():
                fields = line.split(None, 4)
                if len(fields) >= 3 and int(fields[2]) == self.session.program.pid:
                    return fields[0]
            return None
        return harness.wait_until(listed, what="morvek's window listed by the window manager")

    def geometry(self):
        """(x, y, width, height) of the window's inside on the screen."""
        out = subprocess.run(["xwininfo", "-id", self.window()], env=self.session.env, check=True,
                             stdout=subprocess.PIPE, text=True).stdout
        values = dict(line.strip().split(": ", 1) for line in out.splitlines() if ": " in line)
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]), int(values["Width"]),
                int(values["Height"]))

    def prop(self, name, form=None):
        """xprop's line for the property; form is its format, such as 32c for plain numbers."""
        layout = ["-f", name, form, " = $0+"] if form else []
        return subprocess.run(["xprop", "-id", self.window(), *layout, name], env=self.session.env, check=True,
                              stdout=subprocess.PIPE, text=True).stdout.strip()


def bar_title(screen, left, top, scale):
    """White pixels of the " Edit" title (x 40..79, y 0..9 of the program's screen)."""
    return screen.count(WHITE, left + 40 * scale, top, left + 80 * scale - 1, top + 10 * scale - 1)


def centred(screen):
    """The picture at scale 2 in the middle of the 1920x1080 screen, black around it."""
    return (bar_title(screen, 320, 60, 2) > 40 and screen.count(BLACK, 0, 0, 319, 1079) == 320 * 1080
            and screen.count(BLACK, 1600, 0, 1919, 1079) == 320 * 1080 and screen.count(BLACK, 320, 0, 1599, 59) == 1280 * 60)


def about_with_plain_clicks(s, left, top):
    """Opens the about alert from the emblem's menu and closes it with its OK, each with one plain click."""
    s.hover(left + 20, top + 10, lambda scr: scr.count(WHITE, left, top + 22, left + 165, top + 39) > 240,
            "about drop-down")
    s.move(left + 40, top + 28)
    s.press()
    s.wait_for(lambda scr: scr.count(GREEN, left + 400, top + 300, left + 880, top + 660) > 6000, what="about alert")
    s.click(left + 640, top + 528)
    s.wait_for(lambda scr: scr.count(GREEN, left + 400, top + 300, left + 880, top + 660) == 0, what="alert closed")


def test_fullscreen_option_under_each_manager():
    for manager in MANAGERS:
        with Desktop("wm-fullscreen", manager, ["--fullscreen"]) as desktop:
            s = desktop.session
            harness.wait_until(lambda: desktop.geometry() == (0, 0, 1920, 1080), what=f"the whole screen ({manager})")
            assert "_NET_WM_STATE_FULLSCREEN" in desktop.prop("_NET_WM_STATE")
            s.wait_for(centred, what=f"the picture centred on black ({manager})")
            s.hover(400, 70, lambda scr: scr.count(WHITE, 386, 82, 592, 240) > 1200,
                    "the Edit drop-down where the pointer is in the centred picture")
            about_with_plain_clicks(s, 320, 60)
            s.screenshot("fullscreen")
            s.key("q")
            assert s.wait_exit() == 0


def test_full_screen_and_back_as_the_manager_makes_it():
    for manager in MANAGERS:
        with Desktop("wm-toggle", manager) as desktop:
            s = desktop.session
            x, y, width, height = harness.wait_until(
                lambda: (g := desktop.geometry())[2:] == (1280, 960) and g, what="a window of scale 2")
            s.wait_for(lambda scr: bar_title(scr, x, y, 2) > 40, what="the picture in the window")
            desktop.wmctrl("-i", "-r", desktop.window(), "-b", "add,fullscreen")
            harness.wait_until(lambda: desktop.geometry() == (0, 0, 1920, 1080), what="made full screen")
            s.wait_for(centred, what=f"the picture centred once full screen ({manager})")
            s.screenshot("made-fullscreen")
            desktop.wmctrl("-i", "-r", desktop.window(), "-b", "remove,fullscreen")
            harness.wait_until(lambda: desktop.geometry()[2:] == (1280, 960), what="the window back")
            x, y, _, _ = desktop.geometry()
            s.wait_for(lambda scr: bar_title(scr, x, y, 2) > 40, what="the picture back in place")
            s.screenshot("back")
            about_with_plain_clicks(s, x, y)
            s.key("q")
            assert s.wait_exit() == 0


def icon_sizes(text):
    """(width, height, white pixels) of each picture in xprop's _NET_WM_ICON line."""
    numbers = [int(word) for word in text.split("=", 1)[1].replace(",", " ").split()]
    pictures, k = [], 0
    while k + 2 <= len(numbers):
        width, height = numbers[k], numbers[k + 1]
        pixels = numbers[k + 2:k + 2 + width * height]
        pictures.append((width, height, pixels.count(0xFFFFFFFF)))
        k += 2 + width * height
    return pictures


def test_the_window_says_who_it_is():
    with Desktop("wm-identity", "openbox") as desktop:
        s = desktop.session
        s.wait_for(lambda scr: bar_title(scr, *desktop.geometry()[:2], 2) > 40, what="the menu bar")
        assert desktop.prop("WM_CLASS") == 'WM_CLASS(STRING) = "morvek", "Morvek"'
        assert desktop.prop("_NET_WM_PID") == f"_NET_WM_PID(CARDINAL) = {s.program.pid}"
        assert desktop.prop("_NET_WM_NAME") == '_NET_WM_NAME(UTF8_STRING) = "Morvek"'
        pictures = icon_sizes(desktop.prop("_NET_WM_ICON", "32c"))
        assert [(w, h) for w, h, _ in pictures] == [(16, 16), (32, 32), (48, 48), (128, 128)]
        for size, _, white in pictures:
            assert white > 0 and white % ((size // 16) ** 2) == 0, ("the white fish in whole blocks", size, white)
        s.key("q")
        assert s.wait_exit() == 0


def test_the_title_names_the_library_and_its_unsaved_changes():
    folder = harness.temp_dir()
    shutil.copy(os.path.join(harness.TEST_DATA, "reader", "planar.tlb"), os.path.join(folder, "hero.tlb"))
    with Desktop("wm-title", "openbox", ["hero.tlb"], cwd=folder) as desktop:
        s = desktop.session
        name = lambda: desktop.prop("_NET_WM_NAME")  # noqa: E731
        harness.wait_until(lambda: name() == '_NET_WM_NAME(UTF8_STRING) = "Morvek - hero.tlb"', what="the file's name")
        s.key("x")  # Cut Frame: the library changes
        harness.wait_until(lambda: name() == '_NET_WM_NAME(UTF8_STRING) = "Morvek - hero.tlb *"',
                           what="the mark of unsaved changes")
        s.key("q")
        assert s.wait_exit() == 0


if __name__ == "__main__":
    harness.run_tests([test_fullscreen_option_under_each_manager, test_full_screen_and_back_as_the_manager_makes_it,
                       test_the_window_says_who_it_is, test_the_title_names_the_library_and_its_unsaved_changes])
