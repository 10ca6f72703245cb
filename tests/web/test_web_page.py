"""tlbtool html's pages in headless Chromium: at each event of
tests/web/events.json a bare page's pixels, RGB and transparency, equal what
the native reader draws (tests/web/draw_events.cpp) for every test library;
the page fetches nothing; a damaged library shows the reader's reason; a
playing page keeps time, pauses, steps and draws every pixel as a crisp block
at its scale (a screenshot of it is kept among the artefacts)."""
import base64
import json
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import harness  # noqa: E402
import chromium  # noqa: E402

CASES = json.load(open(os.path.join(HERE, "events.json")))
LIBRARIES = os.path.join(harness.TEST_DATA, "reader")
PROFILES = os.path.join(harness.BUILD, "web-profiles")
STAGE = (0x12, 0x13, 0x17)  # the page's backdrop behind the picture
ENV = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
# the page's parts (window.status and window.screen are the window's own)
STATUS, PROBLEM = "document.getElementById('status')", "document.getElementById('problem')"
PLACE = "(p => [p.width, p.height, p.getBoundingClientRect().left, p.getBoundingClientRect().top])" \
        "(document.getElementById('picture'))"  # the canvas's size and where it lies


def library(name):
    return os.path.join(LIBRARIES, name + ".tlb")


def make_page(name, directory, *options):
    page = os.path.join(directory, name + ".html")
    done = subprocess.run([harness.binary("tlbtool"), "html", library(name), page, *options], env=ENV,
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0 and done.stderr == "", done
    return page


def native(path, events):
    """(width, height, [RGBA bytes at each event]) as the native reader draws them."""
    done = subprocess.run([harness.binary("draw_events"), path, *map(str, events)], env=ENV, capture_output=True,
                          timeout=60)
    assert done.returncode == 0, done.stderr
    head, pictures = done.stdout.split(b"\n", 1)
    width, height = map(int, head.split())
    size = 4 * width * height
    return width, height, [pictures[k * size:(k + 1) * size] for k in range(len(events))]


def first_difference(got, expected, width):
    for i in range(0, len(expected), 4):
        if got[i:i + 4] != expected[i:i + 4]:
            return f"pixel ({i // 4 % width}, {i // 4 // width}): {tuple(got[i:i + 4])} " \
                   f"where the reader draws {tuple(expected[i:i + 4])}"
    return None


def show(page, url, event):
    """Opens url (or moves its fragment) and waits until the page has drawn event, paused."""
    page.evaluate("delete document.documentElement.dataset.event, true")
    page.navigate(url)
    page.wait_for(f"document.documentElement.dataset.event === '{event}' && "
                  "document.documentElement.dataset.state === 'paused'", what=f"{url} at event {event}")


def test_pages_show_what_the_native_reader_draws():
    directory = harness.temp_dir()
    with chromium.Browser(PROFILES) as browser:
        page = browser.page()
        page.send("Network.enable")
        for name in CASES["libraries"]:
            path = make_page(name, directory)
            url = "file://" + path
            events = CASES["events"] + CASES["again"]
            width, height, pictures = native(library(name), events)
            for event, expected in zip(events, pictures):
                show(page, f"{url}#event={event}&paused&bare", event)
                place = page.evaluate(PLACE)
                assert place == [width, height, 0, 0], (name, event, place)
                if width == 0:
                    _, _, shot = page.screenshot(0, 0, 16, 16)
                    assert shot == bytes(4 * 256), (name, "a library of no frames shows nothing")
                    continue
                got_width, got_height, shot = page.screenshot(0, 0, width, height)
                assert (got_width, got_height) == (width, height)
                assert first_difference(shot, expected, width) is None, \
                    (name, event, first_difference(shot, expected, width))
        requested = [message["params"]["request"]["url"] for message in browser.events
                     if message.get("method") == "Network.requestWillBeSent"]
        assert requested and all(url.startswith("file://" + directory) for url in requested), requested


def test_a_damaged_library_shows_its_reason():
    directory = harness.temp_dir()
    with open(make_page("inplace", directory), encoding="utf-8") as f:
        text = f.read()
    with open(library("inplace"), "rb") as f:
        damaged = bytearray(f.read())
    first_record = int.from_bytes(damaged[20:24], "little")
    damaged[first_record:first_record + 2] = (200).to_bytes(2, "little")  # taller than its data
    block = re.compile(r'(<script type="application/octet-stream" id="tlb-library"[^>]*>)[^<]*(</script>)')
    assert block.search(text), "the library's block"
    text = block.sub(lambda match: match.group(1) + base64.b64encode(damaged).decode() + match.group(2), text)
    path = os.path.join(directory, "damaged.html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    damaged_path = os.path.join(directory, "damaged.tlb")
    with open(damaged_path, "wb") as f:
        f.write(damaged)
    done = subprocess.run([harness.binary("draw_events"), damaged_path, "0"], env=ENV, capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == 1 and done.stderr == "data too short\n", done
    with chromium.Browser(PROFILES) as browser:
        page = browser.page()
        page.navigate("file://" + path)
        page.wait_for("document.documentElement.dataset.state === 'failed'", what="the page to give up")
        shown = page.evaluate(f"[{PROBLEM}.hidden, {PROBLEM}.innerText, {STATUS}.offsetParent === null,"
                              " document.getElementById('stage').offsetParent === null].join('|')")
        assert shown == "false|This library cannot be played: data too short|true|true", shown
        with open(os.path.join(harness.ARTEFACTS, "web_damaged.png"), "wb") as f:
            f.write(page.screenshot_png())


def blocks_match(shot, shot_width, left, top, scale, expected, width, height, behind=STAGE + (255,)):
    """Every pixel of the picture as a scale x scale block of its colour; transparent ones show behind (RGBA).
    None when they do, else the first page pixel that does not."""
    for y in range(height * scale):
        for x in range(width * scale):
            i = 4 * ((y // scale) * width + x // scale)
            want = tuple(expected[i:i + 3]) + (255,) if expected[i + 3] else behind
            at = 4 * ((top + y) * shot_width + left + x)
            if tuple(shot[at:at + 4]) != want:
                return f"page pixel ({left + x}, {top + y}): {tuple(shot[at:at + 4])}, not {want}"
    return None


def test_a_playing_page_keeps_time_pauses_and_steps():
    directory = harness.temp_dir()
    url = "file://" + make_page("inplace", directory, "--scale", "4")
    state = "document.documentElement.dataset"
    with chromium.Browser(PROFILES, 640, 480) as browser:
        page = browser.page()
        started = time.monotonic()
        page.navigate(url)
        # frame 2 over frame 1, its colours cycling
        page.wait_for(f"{state}.state === 'playing' && Number({state}.event) >= 20", what="20 events played")
        with open(os.path.join(harness.ARTEFACTS, "web_playing.png"), "wb") as f:
            f.write(page.screenshot_png())
        page.wait_for(f"{state}.state === 'playing' && Number({state}.event) >= 150", what="150 events played")
        # at most one event per 10 ms of the clock
        assert int(page.evaluate(f"{state}.event")) <= (time.monotonic() - started) * 100 + 1
        status = page.evaluate(f"{STATUS}.innerText")
        match = re.fullmatch(r"frame (\d) of 9 · event (\d+)", status)
        assert match and int(match.group(1)) == 2 + int(match.group(2)) // 128 % 8, status

        page.key("Space", " ", 32)
        page.wait_for(f"{state}.state === 'paused'", what="the pause")
        paused_at = int(page.evaluate(f"{state}.event"))
        time.sleep(0.3)
        assert int(page.evaluate(f"{state}.event")) == paused_at, "paused pages stand still"

        page.key("ArrowRight", "ArrowRight", 39)
        page.wait_for(f"{state}.event === '{paused_at + 1}'", what="a step")
        left, top = page.evaluate(PLACE)[2:]
        assert left == int(left) and top == int(top), ("the picture lies on whole pixels", left, top)
        left, top = int(left), int(top)
        width, height, (expected,) = native(library("inplace"), [paused_at + 1])
        shot_width, _, shot = page.screenshot()
        assert blocks_match(shot, shot_width, left, top, 4, expected, width, height) is None, \
            blocks_match(shot, shot_width, left, top, 4, expected, width, height)

        page.key("ArrowRight", "ArrowRight", 39, shift=True)
        step = (paused_at + 1) // 128 * 128 + 128
        page.wait_for(f"{state}.event === '{step}'", what="the next frame")
        status = page.evaluate(f"{STATUS}.innerText")
        assert status == f"frame {2 + step // 128 % 8} of 9 · event {step} · paused", status
        page.key("ArrowLeft", "ArrowLeft", 37)
        page.wait_for(f"{state}.event === '{step - 1}'", what="a step back")

        page.key("Space", " ", 32)
        page.wait_for(f"{state}.state === 'playing' && Number({state}.event) > {step}", what="playing on")


if __name__ == "__main__":
    harness.run_tests([test_pages_show_what_the_native_reader_draws, test_a_damaged_library_shows_its_reason,
                       test_a_playing_page_keeps_time_pauses_and_steps])
