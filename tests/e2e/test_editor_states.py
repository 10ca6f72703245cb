"""Nothing lost, and nothing claimed unsaved that is not, in every state: the
cycle dialog's round trip on a saved library leaves no "*" and keeps nothing;
a change made before the Save selector is autosaved while it stays open; New
after opening a library forgets its file; undo back to nothing keeps nothing;
Return twice in the Save selector writes no "*.tlb" and a bare name gets
".tlb"; and 20 kill -9 during Save and autosave leave nothing half written
beside the library or in the unsaved folder."""
import os
import random
import signal
import struct
import subprocess
import threading
import time

from editor_steps import CYCLE, FSEL, NAME_ROW, alert_shown, dialog_shown, listing_band
from ending_steps import EndingEditor, assert_kept_once, harness, prepare, read, reference, tlbtool

LATEST = 35.0  # the autosave's promise is 30 s; five more for a busy machine


def title(editor):
    """The window's _NET_WM_NAME, as task bars show it."""
    window = editor.session.wait_window()
    line = subprocess.run(["xprop", "-id", window, "_NET_WM_NAME"], env=editor.session.env, check=True,
                          capture_output=True, text=True).stdout.strip()
    return line.split(" = ", 1)[1].strip('"') if " = " in line else line


def wait_title(editor, wanted):
    return harness.wait_until(lambda: title(editor) == wanted, 10, "the title %r (it is %r)" % (wanted, title(editor)))


def quit_and_lines(editor):
    editor.key("q")
    status = editor.session.wait_exit(10)
    assert status == 0, status
    return editor.session.program.stderr.read().decode(errors="replace").splitlines()


def test_the_cycle_dialogs_round_trip_on_a_saved_library_leaves_it_saved():
    root = harness.temp_dir()
    work = prepare(root)
    lib = os.path.join(work, "lib.tlb")
    tlbtool("new", lib, os.path.join(work, "base.png"))
    tlbtool("cycle", lib, "A", 242, 4, 1, "forwards")
    saved = read(lib)
    with EndingEditor("cycle-round-trip", args=["lib.tlb"], root=root) as editor:
        editor.wait_for(lambda s: listing_band(s, 0) > 30, "lib.tlb shown")
        wait_title(editor, "Morvek - lib.tlb")
        editor.menu("y")
        editor.wait_for(lambda s: dialog_shown(s, CYCLE), "the colour-cycle dialog")
        direction = (CYCLE[0] + 20, CYCLE[1] + 24)
        x, y = direction
        for _ in range(2):
            before = editor.shot()
            editor.click(x, y)
            editor.session.wait_change(before, (x - 16, y - 4, x + 60, y + 4), "Direction turned")
        editor.shot("round-trip-dialog")
        editor.click(CYCLE[0] + 139 + 25, CYCLE[1] + 52 + 6)  # Done
        editor.wait_for(lambda s: not dialog_shown(s, CYCLE), "dialog closed")
        assert title(editor) == "Morvek - lib.tlb"
        editor.session.stays(lambda s: None, 3.0, "a wait past the autosave's delay")
        assert title(editor) == "Morvek - lib.tlb", "no unsaved mark"
        assert editor.kept("autosave-") == [], "nothing to autosave"
        assert quit_and_lines(editor) == []
        assert editor.kept() == []
    assert read(lib) == saved


def test_a_change_before_the_save_selector_is_autosaved_while_it_stays_open():
    with EndingEditor("autosave-selector-open") as editor:
        editor.new()
        changed = time.monotonic()
        editor.menu("s")
        editor.wait_selector()
        autosaved = harness.wait_until(lambda: editor.kept("autosave-"), LATEST, "the autosave while the selector is open")
        assert time.monotonic() - changed <= LATEST
        assert read(autosaved[0]) == reference(editor, [("new",)])
        screen = editor.shot("selector-open-autosaved")
        assert dialog_shown(screen, FSEL), "the selector is still open"
        editor.key("Escape", "Escape")  # empty the name, then leave as Cancel does
        editor.wait_for(lambda s: not dialog_shown(s, FSEL), "selector closed")
        lines = quit_and_lines(editor)
        assert_kept_once(editor, lines, [("new",)])
        assert editor.kept("autosave-") == [], "the autosave became the kept file"


def test_new_after_opening_a_library_forgets_its_file():
    root = harness.temp_dir()
    work = prepare(root)
    lib = os.path.join(work, "lib.tlb")
    tlbtool("new", lib, os.path.join(work, "second.png"))
    before = read(lib)
    with EndingEditor("new-forgets", args=["lib.tlb"], root=root) as editor:
        editor.wait_for(lambda s: listing_band(s, 0) > 30, "lib.tlb shown")
        wait_title(editor, "Morvek - lib.tlb")
        editor.new()
        wait_title(editor, "Morvek *")
        # Save onto lib.tlb is Save onto another file now: it asks
        editor.menu("s")
        editor.choose_file("lib.tlb")
        editor.wait_for(alert_shown, "the question before replacing lib.tlb")
        editor.shot("new-then-save-asks")
        editor.key("Escape")  # Cancel
        editor.wait_for(lambda s: not alert_shown(s), "question closed")
        assert read(lib) == before
        lines = quit_and_lines(editor)
        assert_kept_once(editor, lines, [("new",)])


def test_undo_back_to_nothing_keeps_nothing():
    with EndingEditor("undo-to-nothing") as editor:
        editor.new()
        wait_title(editor, "Morvek *")
        editor.key("u")
        editor.wait_for(lambda s: listing_band(s, 0) == 0, "the library gone")
        wait_title(editor, "Morvek")
        assert quit_and_lines(editor) == []
        assert editor.kept() == [] and editor.kept("autosave-") == []


def test_return_twice_in_the_save_selector_writes_no_mask():
    with EndingEditor("save-mask") as editor:
        editor.new()
        editor.menu("s")
        editor.wait_selector()
        editor.session.wait_still(NAME_ROW, "the mask in the name field")
        editor.key("Return")  # nothing typed: Select at once, with the mask as the name
        editor.wait_for(alert_shown, "the alert asking for a name")
        editor.shot("save-mask-alert")
        editor.key("Return")  # the second Return: OK, and the selector again
        editor.wait_for(lambda s: not alert_shown(s) and dialog_shown(s, FSEL), "the selector again")
        assert not [name for name in os.listdir(editor.directory) if "*" in name or "?" in name]
        editor.choose_file("hero")  # no extension: ".tlb" is added
        harness.wait_file(editor.picture("hero.tlb"), 10, "hero.tlb saved")
        assert not os.path.exists(editor.picture("hero"))
        assert read(editor.picture("hero.tlb")) == reference(editor, [("new",)])
        wait_title(editor, "Morvek - hero.tlb")
        assert quit_and_lines(editor) == []


def test_work_that_cannot_be_kept_at_exit_gets_an_alert_and_back_saves_it():
    root = harness.temp_dir()
    blocked = os.path.join(root, "state")
    with open(blocked, "w") as out:  # a file where the unsaved folder's parent should be
        out.write("not a folder")
    with EndingEditor("exit-cannot-keep", root=root, state=blocked) as editor:
        editor.new()
        editor.wait_for(alert_shown, "the autosave's alert: Can't keep unsaved work", timeout=LATEST)
        editor.key("Return")
        editor.wait_for(lambda s: not alert_shown(s), "alert closed")
        editor.key("q")
        editor.wait_for(alert_shown, "the alert at Exit")
        editor.shot("exit-cannot-keep")
        editor.key("Return")  # Back, the default
        editor.wait_for(lambda s: not alert_shown(s), "back in the editor")
        assert editor.session.program.poll() is None, "Back left the editor"
        editor.save("rescued.tlb")
        assert read(editor.picture("rescued.tlb")) == reference(editor, [("new",)])
        lines = quit_and_lines(editor)
        assert lines == ["morvek: could not keep the unsaved library: %s/morvek: Not a directory" % blocked], lines


# -- kill -9 while files are written ---------------------------------------

FRAMES, WIDTH, HEIGHT = 90, 256, 260  # 6 MB, room for a copy: a write long enough to be killed in


def big_library():
    """A library of FRAMES planar frames of 16 colours from 240, each of its own bytes, as Save writes it."""
    colours = bytes(v for i in range(16) for v in (16 * i, 255 - 16 * i, 128))
    frames = [struct.pack("<hhhBB", HEIGHT, 0, 0, WIDTH // 4, 16) +
              bytes(240 + (i + k) % 16 for k in range(WIDTH * HEIGHT)) for i in range(FRAMES)]
    info_offset = 20 + 4 * (FRAMES + 1)
    offsets = [info_offset + 8 + len(colours)]
    for frame in frames:
        offsets.append(offsets[-1] + len(frame))
    header = struct.pack("<4sIHH4sI", b"HLIB", offsets[-1], FRAMES + 1, 0, b"TILE", info_offset)
    info = struct.pack("<HHHBB", 1, 240, 16, 0, 24)
    return header + struct.pack("<%dI" % (FRAMES + 1), *offsets) + info + colours + b"".join(frames)


def writing_in(pid, folder):
    """True while the process has a file open in folder that has no name yet (a write under way)."""
    try:
        for fd in os.listdir("/proc/%d/fd" % pid):
            path = "/proc/%d/fd/%s" % (pid, fd)
            if os.readlink(path).startswith(folder + "/") and os.stat(path).st_nlink == 0:
                return True
    except OSError:
        pass
    return False


def kill_while_writing(editor, folder, action=None, timeout=10.0):
    """Runs action, and kill -9 as soon as the editor writes in folder (watched from before the action);
    True when it was caught writing."""
    pid = editor.session.program.pid
    caught = threading.Event()

    def watch():
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if writing_in(pid, folder):
                caught.set()
                break
        os.kill(pid, signal.SIGKILL)
    watcher = threading.Thread(target=watch)
    watcher.start()
    if action:
        action()
    watcher.join()
    editor.session.wait_exit(10)
    return caught.is_set()


def test_kill_9_during_save_or_autosave_leaves_nothing_half_written():
    root = harness.temp_dir()
    state = os.path.join(root, "state")
    big = os.path.join(prepare(root), "big.tlb")
    blob = big_library()
    with open(big, "wb") as out:
        out.write(blob)
    tlbtool("check", big)
    caught = 0
    rng = random.Random(25)
    for attempt in range(20):
        with EndingEditor("kill-%d" % attempt, args=["big.tlb"], root=root, state=state) as editor:
            folder = editor.directory
            names = sorted(os.listdir(folder))
            editor.wait_for(lambda s: listing_band(s, 0) > 30, "big.tlb shown", timeout=30)
            if attempt % 2 == 0:
                # Save onto its own file: killed while the new file is written, or a moment after
                editor.menu("s")
                editor.wait_selector()
                editor.key("Escape")
                editor.type("big.tlb")
                editor.session.wait_still(NAME_ROW, "the name typed")
                editor.key("Return")
                time.sleep(0.2)
                if rng.random() < 0.75:
                    caught += kill_while_writing(editor, folder, lambda: editor.key("Return"))
                else:
                    editor.key("Return")
                    time.sleep(rng.uniform(0.0, 0.3))
                    editor.session.program.send_signal(signal.SIGKILL)
                    editor.session.wait_exit(10)
            else:
                # a change, then killed while its autosave is written
                editor.copy(1, 2)
                caught += kill_while_writing(editor, os.path.join(state, "morvek"), timeout=LATEST)
            # the kill left no file of its own beside the library
            assert sorted(os.listdir(folder)) == names, (attempt, sorted(os.listdir(folder)))
            assert read(big) == blob, attempt
    assert caught >= 10, "only %d of 20 kills fell in a write" % caught

    # what a killed writer leaves where files cannot be unnamed: the next start removes it
    kept_folder = os.path.join(state, "morvek")
    for name in (".new-Q1w2E3", "autosave-20240101-120000.tlb.Ab12Cd"):
        with open(os.path.join(kept_folder, name), "wb") as out:
            out.write(b"HLIB")
    listing = subprocess.run([harness.binary("morvek"), "--list-unsaved"], capture_output=True, text=True,
                             env=dict(os.environ, XDG_STATE_HOME=state, HOME=os.path.join(root, "home")))
    assert listing.returncode == 0, listing
    left = sorted(os.listdir(kept_folder))
    assert all(name.startswith("unsaved-") and name.endswith(".tlb") or name == "offered" for name in left), left
    assert "damaged" not in listing.stdout, listing.stdout
    for name in left:
        if name.endswith(".tlb"):
            tlbtool("check", os.path.join(kept_folder, name))


if __name__ == "__main__":
    harness.run_tests([test_the_cycle_dialogs_round_trip_on_a_saved_library_leaves_it_saved,
                       test_a_change_before_the_save_selector_is_autosaved_while_it_stays_open,
                       test_new_after_opening_a_library_forgets_its_file, test_undo_back_to_nothing_keeps_nothing,
                       test_return_twice_in_the_save_selector_writes_no_mask,
                       test_work_that_cannot_be_kept_at_exit_gets_an_alert_and_back_saves_it,
                       test_kill_9_during_save_or_autosave_leaves_nothing_half_written])
