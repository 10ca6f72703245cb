"""The graphics layer in a real X server: gfx_demo draws text in the three
fonts with every effect, rectangles, lines, an opaque and a transparent copy
and the pointer; the screenshot is checked at known pixels."""
import os
import signal
import subprocess

import harness

# Colour indexes the demo uses, as 6-bit palette values.
PALETTE = {
    "white": (63, 63, 63), "black": (0, 0, 0), "red": (63, 0, 0), "green": (0, 63, 0),
    "blue": (0, 0, 63), "cyan": (0, 63, 63), "yellow": (63, 63, 0), "magenta": (63, 0, 63),
    "grey": (31, 31, 31), "light yellow": (63, 63, 31),
    "custom": (200 >> 2, 100 >> 2, 50 >> 2),   # appended by the nearest-or-new search
}

FONTS = [  # (cell width, cell rows, first row of the effect samples)
    (8, 8, 10), (8, 16, 30), (6, 6, 60),
]
EFFECTS = ["plain", "bold", "light", "italic", "underline", "wide"]
SAMPLE = "Sample"


def rgb(name):
    return tuple(v * 255 // 63 for v in PALETTE[name])


def near(actual, name, tolerance=4):
    expected = rgb(name)
    return all(abs(a - e) <= tolerance for a, e in zip(actual, expected))


def start_demo(session):
    session.start([harness.binary("gfx_demo")])
    return session.wait_for(lambda s: near(s.pixel(60, 190), "red"), what="demo drawn")


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def check_drawing(shot):
    """Everything the demo draws before it starts polling."""
    expected_pixels = [
        ((0, 0), "white"), ((21, 171), "red"), ((99, 219), "red"), ((100, 219), "white"),
        ((120, 190), "blue"), ((199, 170), "blue"), ((160, 190), "white"), ((160, 219), "blue"),
        ((220, 170), "green"), ((299, 219), "green"), ((220, 219), "green"), ((260, 176), "white"),
        ((320, 195), "magenta"), ((399, 195), "magenta"), ((319, 195), "white"), ((400, 195), "white"),
        ((460, 195), "custom"),
        # Opaque copy: the sprite's colour 0 replaces the cyan.
        ((42, 280), "white"), ((60, 268), "yellow"), ((45, 265), "black"), ((38, 280), "cyan"),
        # Transparent copy: colour 0 leaves the cyan.
        ((122, 280), "cyan"), ((140, 268), "yellow"), ((125, 265), "black"),
        ((360, 290), "grey"),
    ]
    for (x, y), name in expected_pixels:
        check(near(shot.pixel(x, y), name), f"pixel ({x}, {y}) is {shot.pixel(x, y)}, expected {name} {rgb(name)}")

    paper, ink = rgb("light yellow"), rgb("black")
    for width, rows, top in FONTS:
        inked = {}
        for k, effect in enumerate(EFFECTS):
            left = 8 + 104 * k
            columns = [x for x in range(left, left + 104)
                       if any(near(shot.pixel(x, y), "light yellow") or shot.pixel(x, y) == ink
                              for y in range(top, top + rows))]
            box_width = len(SAMPLE) * width * (2 if effect == "wide" else 1) + (rows // 2 if effect == "italic" else 0)
            check(columns and columns[0] == left and columns[-1] == left + box_width - 1,
                  f"font {width}x{rows} {effect}: box columns {columns[:1]}..{columns[-1:]}, expected {left}..{left + box_width - 1}")
            for y in (top - 1, top + rows):
                check(not near(shot.pixel(left, y), "light yellow"), f"font {width}x{rows} {effect}: box reaches row {y}")
            check(near(shot.pixel(left, top), "light yellow") or shot.pixel(left, top) == ink,
                  f"font {width}x{rows} {effect}: box corner")
            inked[effect] = shot.count(ink, left, top, left + box_width - 1, top + rows - 1)
        check(inked["plain"] > 0, f"font {width}x{rows}: no ink")
        check(inked["bold"] > inked["plain"], f"font {width}x{rows}: bold not heavier {inked}")
        check(0 < inked["light"] < inked["plain"], f"font {width}x{rows}: light not lighter {inked}")
        check(inked["wide"] == 2 * inked["plain"], f"font {width}x{rows}: wide not doubled {inked}")
        # The underline fills the last row under the six letters.
        row = top + rows - 1
        check(shot.count(ink, 8 + 104 * 4, row, 8 + 104 * 4 + len(SAMPLE) * width - 1, row) == len(SAMPLE) * width,
              f"font {width}x{rows}: underline row not solid")

    # The arrow pointer at the screen's centre: black data over a white mask on grey.
    black = shot.count(ink, 320, 240, 335, 255)
    white = shot.count(rgb("white"), 320, 240, 335, 255)
    check(black > 4 and white > 4, f"pointer not drawn: {black} black, {white} white pixels")
    check(shot.count(ink, 300, 220, 319, 239) == 0, "pointer drawn left of or above its hot spot")


def test_screen():
    with harness.Session("gfx") as session:
        start_demo(session)
        session.settled(check_drawing, "the demo's drawing")
        session.screenshot("demo")

        names = subprocess.run(["xdotool", "search", "--name", "^Morvek$"], env=session.env,
                               stdout=subprocess.PIPE, text=True).stdout.split()
        check(names, "no window titled Morvek")

        session.key("Escape")
        check(session.wait_exit(5) == 0, "demo did not end with status 0 after Escape")


def reported_events(session, with_polls=False, lines=None):
    """The demo's event lines; from the lines already read when given, else from its whole output."""
    if lines is None:
        lines = session.program.stdout.read().decode().splitlines()
    events = []
    for line in lines:
        if line.startswith("events "):
            words = line.split()
            event = (int(words[1], 16), int(words[3]), int(words[5]))
            events.append(event + (int(words[9]),) if with_polls else event)
    return events


EV_LEFT_DOWN, EV_LEFT_UP, EV_RIGHT_DOWN, EV_RIGHT_UP, EV_KEY = 0x02, 0x04, 0x08, 0x10, 0x80


def test_keys_and_buttons():
    with harness.Session("gfx-input") as session:
        start_demo(session)
        keys = [("F1", 323, 0), ("F12", 334, 0), ("ctrl+Return", 13, 4), ("ctrl+space", 32, 4), ("Delete", 128, 0),
                ("BackSpace", 127, 0), ("Up", 354, 0), ("Left", 356, 0), ("Right", 358, 0), ("Down", 360, 0),
                ("Insert", 0, 0), ("Home", 0, 0), ("Prior", 0, 0), ("a", ord("a"), 0), ("shift+a", ord("A"), 2),
                ("Tab", 9, 0), ("KP_Enter", 13, 0)]
        for name, _, _ in keys:
            session.key(name)
        session.move(200, 400)
        session.press(1)
        session.press(3)
        session.key("Escape")
        check(session.wait_exit(5) == 0, "demo did not end after Escape")
        events = reported_events(session)
        key_events = [(code, shift) for bits, code, shift in events if bits & EV_KEY]
        expected = [(code, shift) for _, code, shift in keys] + [(27, 0)]
        check(key_events == expected, f"keys delivered {key_events}, expected {expected}")
        buttons = [bits for bits, _, _ in events if not bits & EV_KEY]
        check(buttons == [EV_LEFT_DOWN, EV_LEFT_UP, EV_RIGHT_DOWN, EV_RIGHT_UP], f"button events {buttons}")


# Keys as a user types them, with what each poll reports: (code, shift bits), or None for a key that types
# nothing. Each key carries the Shift, Ctrl and Alt held when it was typed, also when they are let go before
# the poll that takes it.
EVERY_KIND_OF_KEY = [
    ("a", (97, 0)), ("shift+a", (65, 2)), ("ctrl+a", (1, 4)), ("ctrl+shift+a", (1, 6)), ("alt+a", (0, 8)),
    ("ctrl+z", (26, 4)), ("ctrl+2", (0, 4)), ("ctrl+6", (30, 4)), ("ctrl+backslash", (28, 4)), ("shift+1", (33, 2)),
    ("Return", (13, 0)), ("ctrl+Return", (13, 4)), ("alt+Return", (13, 8)), ("shift+Return", (13, 2)),
    ("KP_Enter", (13, 0)), ("space", (32, 0)), ("ctrl+space", (32, 4)), ("alt+space", (32, 8)),
    ("F1", (323, 0)), ("F5", (327, 0)), ("F12", (334, 0)), ("shift+F1", (323, 2)), ("alt+F1", (323, 8)),
    ("Up", (354, 0)), ("Left", (356, 0)), ("Right", (358, 0)), ("Down", (360, 0)), ("ctrl+Up", (354, 4)),
    ("Delete", (128, 0)), ("ctrl+Delete", (128, 4)), ("BackSpace", (127, 0)), ("Tab", (9, 0)), ("shift+Tab", (0, 2)),
    ("Insert", (0, 0)), ("Home", (0, 0)), ("End", (0, 0)), ("Prior", (0, 0)), ("Next", (0, 0)), ("Print", (0, 0)),
    ("KP_Add", (43, 0)), ("KP_Divide", (47, 0)), ("minus", (45, 0)), ("slash", (47, 0)), ("shift+grave", (126, 2)),
    ("Shift_L", None), ("Control_R", None), ("Alt_L", None), ("ISO_Level3_Shift", None), ("Super_L", None),
    ("Menu", None),
    ("eacute", (233, 0)), ("sterling", (163, 0)), ("EuroSign", (94, 0)), ("Cyrillic_a", (94, 0)),
    ("dead_acute", None), ("e", (233, 0)),  # composed by the input method
    ("XF86AudioMute", (0, 0)),
]


def test_keys_of_every_kind():
    with harness.Session("gfx-every-key") as session:
        start_demo(session)
        session.xdotool("key", "--delay", "30", *[name for name, _ in EVERY_KIND_OF_KEY], "Escape")
        check(session.wait_exit(10) == 0, "demo did not end after Escape")
        delivered = [(code, shift) for bits, code, shift in reported_events(session) if bits & EV_KEY]
        expected = [report for _, report in EVERY_KIND_OF_KEY if report] + [(27, 0)]
        check(delivered == expected, f"keys delivered {delivered}, expected {expected}")


def test_keys_pressed_before_a_poll_come_one_a_poll():
    with harness.Session("gfx-queue") as session:
        start_demo(session)
        out = harness.Output(session.program.stdout)
        # F9 stops the demo's polling for 1.5 s; the three keys arrive meanwhile
        session.xdotool("key", "F9")
        session.xdotool("key", "--delay", "20", "x", "y", "z")
        out.wait_line(f"events 0x{EV_KEY:02x} key {ord('z')} ")
        session.key("Escape")
        check(session.wait_exit(5) == 0, "demo did not end after Escape")
        events = reported_events(session, with_polls=True, lines=out.rest())
        keys = [(code, poll) for bits, code, _, poll in events if bits & EV_KEY]
        codes = [code for code, _ in keys]
        check(codes == [331, ord("x"), ord("y"), ord("z"), 27], f"keys delivered {codes}")
        polls = [poll for _, poll in keys[1:4]]
        check(polls == [polls[0], polls[0] + 1, polls[0] + 2],
              f"queued keys not taken by successive polls, one each: polls {polls}")


def test_close_button_asks_to_quit():
    with harness.Session("gfx-close") as session:
        start_demo(session)
        check(session.request_close() > 0, "no window titled Morvek")
        check(session.wait_exit(5) == 0, "closing the window did not end the demo with status 0")


def test_ctrl_alt_end_ends_as_sigterm_does():
    with harness.Session("gfx-ctrl-alt-end") as session:
        start_demo(session)
        session.xdotool("key", "ctrl+alt+End")
        status = session.wait_exit(5)
        check(status == -signal.SIGTERM, f"the demo ended with {status}, not by SIGTERM")


def test_no_display_is_a_clear_failure():
    program = subprocess.run([harness.binary("gfx_demo")], env=dict(os.environ, DISPLAY=":99999"),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=20)
    check(program.returncode != 0, "started without a display")
    lines = [line for line in program.stderr.splitlines() if line.startswith("morvek:")]
    check(len(lines) == 1, f"expected one clear line on stderr, got {program.stderr!r}")


if __name__ == "__main__":
    harness.run_tests([test_screen, test_keys_and_buttons, test_keys_of_every_kind,
                       test_keys_pressed_before_a_poll_come_one_a_poll,
                       test_close_button_asks_to_quit, test_ctrl_alt_end_ends_as_sigterm_does,
                       test_no_display_is_a_clear_failure])
