"""Autosave at its real timings: the autosave file appears soon after a
change, a kill -9 35 s after the change leaves it holding what tlbtool makes
of the same steps, the next start offers it, and after Save no autosave is
left."""
import os
import signal
import time

from editor_steps import alert_shown, listing_band
from ending_steps import EndingEditor, harness, read, reference

DELAY, INTERVAL, LATEST = 2.0, 10.0, 30.0  # the editor's timings, in seconds


def test_kill_minus_9_after_35_s_loses_nothing():
    with EndingEditor("autosave-kill") as editor:
        editor.new()
        changed = time.monotonic()
        first = harness.wait_until(lambda: editor.kept("autosave-"), LATEST, "the autosave file")
        took = time.monotonic() - changed
        assert DELAY - 0.5 <= took <= LATEST, took
        assert read(first[0]) == reference(editor, [("new",)])
        written = os.stat(first[0]).st_mtime

        editor.copy(1, 2)
        copied = time.monotonic()
        harness.wait_until(lambda: editor.kept("autosave-") and os.stat(editor.kept("autosave-")[0]).st_mtime != written,
                           LATEST, "the autosave file written again")
        again = os.stat(editor.kept("autosave-")[0]).st_mtime
        assert again - written >= INTERVAL - 0.5, "never twice within the interval: %.1f s" % (again - written)
        assert time.monotonic() - copied <= LATEST

        time.sleep(max(0.0, 35 - (time.monotonic() - copied)))
        editor.session.program.send_signal(signal.SIGKILL)
        editor.session.wait_exit()
        autosaved = editor.kept("autosave-")
        assert len(autosaved) == 1 and editor.kept() == [], (autosaved, editor.kept())
        assert read(autosaved[0]) == reference(editor, [("new",), ("copy", 1)])
        lost = read(autosaved[0])

    # the next start offers it: Reuse, then Save, and no autosave is left
    with EndingEditor("autosave-recovered", root=editor.root) as next_start:
        next_start.wait_for(alert_shown, "the offer of the autosaved library")
        next_start.key("Return")
        next_start.wait_for(lambda s: listing_band(s, 1) > 30, "the autosaved library played", timeout=12)
        assert next_start.kept("autosave-") == [], "the orphan became a kept file"
        assert len(next_start.kept()) == 1 and read(next_start.kept()[0]) == lost
        next_start.save("found.tlb")
        assert read(next_start.picture("found.tlb")) == lost
        harness.wait_until(lambda: not next_start.kept("autosave-"), 2, "no autosave after Save")
        time.sleep(DELAY + 1)
        assert next_start.kept("autosave-") == [], "nothing unsaved: no autosave"
        next_start.key("q")
        assert next_start.wait_exit() == 0


if __name__ == "__main__":
    harness.run_tests([test_kill_minus_9_after_35_s_loses_nothing])
