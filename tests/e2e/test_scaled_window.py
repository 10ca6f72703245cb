"""The editor on a desktop-sized X screen: a window scaled by whole numbers,
the menu and the about alert worked through it, --scale and MORVEK_SCALE, a
full screen centred on black, and a 640x480 screen that shows the program's
pixels as they are."""
import subprocess

from editor_steps import WHITE, harness

GREEN = (0, 255, 0)
BLACK = (0, 0, 0)


class Scaled:
    """morvek in its own X server of the given size, with extra arguments and environment."""

    def __init__(self, name, width, height, args=(), env=None):
        self.session = harness.Session(name, width, height)
        environment = {"ASAN_OPTIONS": "detect_leaks=0", "HOME": harness.temp_dir(),
                       "XDG_STATE_HOME": harness.temp_dir(), "MORVEK_SCALE": ""}
        environment.update(env or {})
        self.session.start([harness.binary("morvek"), *args], cwd=harness.temp_dir(), env=environment)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.session.close()

    def geometry(self):
        """(x, y, width, height) of morvek's window."""
        window = self.session.wait_window()
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=self.session.env,
                             check=True, stdout=subprocess.PIPE, text=True).stdout
        values = dict(line.split("=") for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def bar_title(screen, left, top, scale):
    """White pixels of the " Edit" title (x 40..79, y 0..9 of the program's screen)."""
    return screen.count(WHITE, left + 40 * scale, top, left + 80 * scale - 1, top + 10 * scale - 1)


def in_blocks(screen, left, top, scale, x1, y1, x2, y2):
    """Every scale x scale block of the program's pixels (x1..x2, y1..y2) is of one colour."""
    for y in range(y1, y2 + 1):
        for x in range(x1, x2 + 1):
            colour = screen.pixel(left + x * scale, top + y * scale)
            for dy in range(scale):
                for dx in range(scale):
                    if screen.pixel(left + x * scale + dx, top + y * scale + dy) != colour:
                        return False
    return True


def test_default_window_is_twice_the_screen():
    with Scaled("scaled-default", 1920, 1080) as editor:
        s = editor.session
        screen = s.wait_for(lambda scr: bar_title(scr, 0, 0, 2) > 40, what="menu bar at scale 2")
        assert editor.geometry() == (0, 0, 1280, 960)
        assert in_blocks(screen, 0, 0, 2, 0, 0, 159, 10), "the menu bar in 2 x 2 blocks"
        assert screen.count(WHITE, 1280, 0, 1919, 1079) == 0, "nothing outside the window"
        s.screenshot("menu-bar")

        # " Edit" at its scaled place opens the drop-down, drawn in blocks too
        screen = s.hover(80, 10, lambda scr: scr.pixel(64, 100) == WHITE and scr.count(WHITE, 66, 22, 272, 180) > 1200,
                         "Edit drop-down at scale 2")
        s.screenshot("edit-menu")
        assert screen.pixel(306, 100) == WHITE, "the drop-down's right frame at x 153"
        assert in_blocks(screen, 0, 0, 2, 32, 11, 154, 140)

        # the about alert, opened and closed with the pointer through the window
        s.hover(20, 10, lambda scr: scr.count(WHITE, 0, 22, 165, 39) > 240, "about drop-down at scale 2")
        s.move(40, 28, settle=0.2)
        s.press()
        screen = s.wait_for(lambda scr: scr.count(GREEN, 400, 300, 880, 660) > 6000, what="about alert at scale 2")
        s.screenshot("about")
        assert screen.pixel(562, 480) == GREEN and screen.pixel(556, 480) == BLACK, "its left edge at x 281"
        assert in_blocks(screen, 0, 0, 2, 270, 210, 370, 280)
        s.click(640, 528)  # its OK button, (320, 264) on the program's screen
        s.wait_for(lambda scr: scr.count(GREEN, 400, 300, 880, 660) == 0 and bar_title(scr, 0, 0, 2) > 40,
                   what="about alert closed")
        s.key("q")
        assert s.wait_exit() == 0


def test_scale_option_wins_over_the_variable():
    with Scaled("scaled-one", 1920, 1080, args=["--scale", "1"], env={"MORVEK_SCALE": "3"}) as editor:
        editor.session.wait_for(lambda scr: bar_title(scr, 0, 0, 1) > 10, what="menu bar at scale 1")
        assert editor.geometry() == (0, 0, 640, 480)
    with Scaled("scaled-three", 3840, 2160, env={"MORVEK_SCALE": "3"}) as editor:
        editor.session.wait_for(lambda scr: bar_title(scr, 0, 0, 3) > 90, what="menu bar at scale 3")
        assert editor.geometry()[2:] == (1920, 1440)


def test_a_scale_that_does_not_fit_says_so_and_takes_the_largest_that_does():
    for args, env in ((["--scale", "3"], {}), ([], {"MORVEK_SCALE": "3"})):
        with Scaled("scaled-too-large", 1920, 1080, args=args, env=env) as editor:
            s = editor.session
            s.wait_for(lambda scr: bar_title(scr, 0, 0, 2) > 40, what="menu bar at scale 2")
            assert editor.geometry() == (0, 0, 1280, 960)
            s.key("q")
            assert s.wait_exit() == 0
            assert s.program.stderr.read().decode() == "morvek: scale 3 does not fit 1920x1080; using 2\n"


def test_fullscreen_centres_the_picture_on_black():
    with Scaled("scaled-full", 1920, 1080, args=["--fullscreen"]) as editor:
        s = editor.session
        screen = s.wait_for(lambda scr: bar_title(scr, 320, 60, 2) > 40, what="menu bar centred at scale 2")
        assert editor.geometry() == (0, 0, 1920, 1080)
        assert in_blocks(screen, 320, 60, 2, 0, 0, 159, 10)
        screen = s.hover(400, 70, lambda scr: scr.count(WHITE, 386, 82, 592, 240) > 1200,
                         "Edit drop-down in the centred picture")
        s.screenshot("fullscreen")
        for x1, y1, x2, y2 in ((0, 0, 1919, 59), (0, 1020, 1919, 1079), (0, 0, 319, 1079), (1600, 0, 1919, 1079)):
            assert screen.count(BLACK, x1, y1, x2, y2) == (x2 - x1 + 1) * (y2 - y1 + 1), ("black border", x1, y1)
        s.key("q")
        assert s.wait_exit() == 0


def test_a_640x480_screen_shows_the_pixels_as_they_are():
    with Scaled("scaled-640", 640, 480) as editor:
        screen = editor.session.wait_for(lambda scr: bar_title(scr, 0, 0, 1) > 10, what="menu bar")
        assert editor.geometry() == (0, 0, 640, 480)
        assert screen.count(WHITE, 0, 10, 639, 479) < 400, "the bar in one row of text, nothing doubled"


def test_bad_scale_is_refused():
    for args, env in ((["--scale", "0"], {}), ([], {"MORVEK_SCALE": "nine"}), (["--scale", "9"], {})):
        done = subprocess.run([harness.binary("morvek"), *args], env={"MORVEK_SCALE": "", **env, "PATH": "/usr/bin", "ASAN_OPTIONS": "detect_leaks=0"},
                              capture_output=True, text=True, timeout=10)
        assert done.returncode == 2, (args, env, done)
        assert done.stderr.count("\n") == 1 and "from 1 to 8" in done.stderr, done.stderr


if __name__ == "__main__":
    harness.run_tests([test_default_window_is_twice_the_screen, test_scale_option_wins_over_the_variable,
                       test_a_scale_that_does_not_fit_says_so_and_takes_the_largest_that_does,
                       test_fullscreen_centres_the_picture_on_black, test_a_640x480_screen_shows_the_pixels_as_they_are,
                       test_bad_scale_is_refused])
