"""Two editors sharing a state folder and ending in the same second with two
libraries keep two files, and each names its own on stderr (20 tries); with
one library, they keep it once."""
import os
import time

from editor_steps import listing_band
from ending_steps import EndingEditor, harness, prepare, read, reference, tlbtool

TRIES = 20


def start_pair(root, libs, state):
    return [EndingEditor("kept-names-" + side, args=[lib], root=root, state=state) for side, lib in zip("ab", libs)]


def test_two_editors_ending_in_one_second_keep_two_files():
    root = harness.temp_dir()
    work = prepare(root)
    # two libraries: identical copies would be kept once
    libs = [os.path.join(work, "a.tlb"), os.path.join(work, "b.tlb")]
    tlbtool("new", libs[0], os.path.join(work, "base.png"))
    tlbtool("new", libs[1], os.path.join(work, "second.png"))
    same_second = 0
    for attempt in range(TRIES):
        state = os.path.join(root, "state-%d" % attempt)
        editors = start_pair(root, libs, state)
        try:
            for editor in editors:
                editor.wait_for(lambda s: listing_band(s, 0) > 30, "the library opened")
                editor.menu("c")
            for editor in editors:
                editor.answer_number(1)
            for editor in editors:
                editor.wait_for(lambda s: listing_band(s, 1) > 30, "line of frame 2")
            # both end at the start of one second
            time.sleep(1.0 - time.time() % 1.0)
            begun = int(time.time())
            for editor in editors:
                editor.session.program.terminate()
            lines = []
            for editor in editors:
                assert editor.session.wait_exit(10) is not None
                lines.append(editor.session.program.stderr.read().decode(errors="replace").splitlines())
            same_second += int(time.time()) == begun
        finally:
            for editor in editors:
                editor.close()
        kept = editors[0].kept()
        assert len(kept) == 2, (attempt, kept, lines)
        prefix = "morvek: unsaved library kept in "
        named = sorted(line[len(prefix):] for own in lines for line in own if line.startswith(prefix))
        assert named == kept, (attempt, named, kept, lines)
        expected = sorted([reference(editors[0], [("new",), ("copy", 1)]),
                           reference(editors[0], [("new", "second.png"), ("copy", 1)])])
        assert sorted(read(path) for path in kept) == expected, attempt
    assert same_second >= TRIES // 2, same_second


def test_two_editors_ending_with_one_library_keep_it_once():
    root = harness.temp_dir()
    work = prepare(root)
    lib = os.path.join(work, "lib.tlb")
    tlbtool("new", lib, os.path.join(work, "base.png"))
    state = os.path.join(root, "state")
    editors = start_pair(root, [lib, lib], state)
    try:
        for editor in editors:
            editor.wait_for(lambda s: listing_band(s, 0) > 30, "lib.tlb opened")
            editor.menu("c")
            editor.answer_number(1)
            editor.wait_for(lambda s: listing_band(s, 1) > 30, "line of frame 2")
        lines = []
        for editor in editors:  # one after the other: the second finds the first's file
            editor.session.program.terminate()
            assert editor.session.wait_exit(10) is not None
            lines.append(editor.session.program.stderr.read().decode(errors="replace").splitlines())
    finally:
        for editor in editors:
            editor.close()
    kept = editors[0].kept()
    assert len(kept) == 1, (kept, lines)
    assert lines == [["morvek: unsaved library kept in " + kept[0]]] * 2, lines
    assert read(kept[0]) == reference(editors[0], [("new",), ("copy", 1)])


if __name__ == "__main__":
    harness.run_tests([test_two_editors_ending_in_one_second_keep_two_files,
                       test_two_editors_ending_with_one_library_keep_it_once])
