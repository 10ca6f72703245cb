"""The ends the layer cannot go on from keep the library too: a window picture
that cannot be made at a resize, and an X protocol error (the picture window
destroyed under the editor), each end with one line, the library kept in the
unsaved folder and status 1. A shared pixmap the server refuses is no end:
the editor shows its picture without it."""
import ctypes
import ctypes.util
import os
import time

from editor_steps import listing_band, menu_bar_shown
from ending_steps import EndingEditor, assert_kept_once, harness

FAULTS = os.path.join(harness.BUILD, "tests", "libmorvek_x_faults.so")


def faults(trigger=None, fault=None):
    """The environment that preloads the fault library: armed once trigger exists, or with fault."""
    env = {"LD_PRELOAD": FAULTS}
    if trigger:
        env["MORVEK_FAULT_FILE"] = trigger
    if fault:
        env["MORVEK_FAULT"] = fault
    return env


def destroy_picture_window(session, frame):
    """Destroys the picture window the layer made, from a connection of the test's own (X lets any client
    destroy any window): the window itself, or its topmost child where the picture lies in another's window."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(session.display.encode())
    assert connection, "cannot open the display"
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    assert x11.XQueryTree(connection, frame, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                          ctypes.byref(count))
    x11.XDestroyWindow(connection, children[count.value - 1] if count.value else frame)
    if children:
        x11.XFree(children)
    x11.XFlush(connection)
    x11.XCloseDisplay(connection)


def two_frames(editor):
    """New and a copy: the preview plays two frames, so the editor draws and presents on its own."""
    editor.new()
    editor.copy(1, 2)


def test_a_picture_that_cannot_be_made_at_a_resize_keeps_the_library():
    root = harness.temp_dir()
    trigger = os.path.join(root, "no-more-pictures")
    # the preloaded library must not need to come after the address sanitizer's
    with EndingEditor("failed-resize", root=root, env=faults(trigger), asan_options=":verify_asan_link_order=0") \
            as editor:
        two_frames(editor)
        frame = editor.session.wait_window()

        def resize_without_memory():
            open(trigger, "w").close()
            editor.session.xdotool("windowsize", frame, 800, 600)
        status, took, lines = editor.end(resize_without_memory)
        assert status == 1, (status, lines)
        assert lines[0] == "morvek: no memory for the window's picture at 800x600", lines
        assert len(lines) == 2 and took < 5, (took, lines)
        assert_kept_once(editor, lines, [("new",), ("copy", 1)])


def test_an_x_protocol_error_keeps_the_library():
    with EndingEditor("x-error") as editor:
        two_frames(editor)
        frame = int(editor.session.wait_window())
        status, took, lines = editor.end(lambda: destroy_picture_window(editor.session, frame))
        assert status == 1, (status, lines)
        assert lines[0].startswith("morvek: X protocol error (Bad"), lines
        assert len(lines) == 2 and took < 5, (took, lines)
        assert_kept_once(editor, lines, [("new",), ("copy", 1)])


def test_a_refused_shared_pixmap_is_no_end():
    with EndingEditor("no-pixmap", env=faults(fault="pixmap"), asan_options=":verify_asan_link_order=0") as editor:
        editor.session.screenshot("started")
        two_frames(editor)
        # the preview goes on drawing frame 2's line and the menu bar stays
        editor.wait_for(lambda s: menu_bar_shown(s) and listing_band(s, 1) > 30, "the library shown")
        time.sleep(1.5)  # a preview step or two through the plain puts
        assert editor.session.program.poll() is None, "the editor ended"
        status, took, lines = editor.end(lambda: editor.key("q"))
        assert status == 0 and not any("X protocol error" in line for line in lines), (status, lines)


if __name__ == "__main__":
    harness.run_tests([test_a_picture_that_cannot_be_made_at_a_resize_keeps_the_library,
                       test_an_x_protocol_error_keeps_the_library, test_a_refused_shared_pixmap_is_no_end])
