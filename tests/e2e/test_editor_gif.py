"""New and Add in the editor with an animated GIF made by ImageMagick: the
first frame as players compose it is drawn in the GIF's colours, and Save
gives the library tlbtool builds from the same GIF, byte for byte."""
import math
import os
import shutil
import subprocess

from editor_steps import MAGENTA, Editor, frame_pixel, harness, near, png_bytes, read, settled, shown, tlbtool, write

W, H = 48, 32
PALETTE = [(int(127 + 120 * math.sin(i / 2.0)), int(127 + 120 * math.sin(i / 2.0 + 2.1)),
            int(127 + 120 * math.sin(i / 2.0 + 4.2))) for i in range(15)] + [MAGENTA] + [(0, 0, 0)] * 240


def bands(shift):
    return [(x // 6 + y // 4 + shift) % 15 for y in range(H) for x in range(W)]


def test_new_and_add_take_the_first_frame_of_an_animated_gif():
    if shutil.which("convert") is None:
        print("skipped: no ImageMagick to make the GIF")
        return
    directory = harness.temp_dir()
    frames = []
    for k in range(3):
        frames.append(os.path.join(directory, "f%d.png" % k))
        write(frames[-1], png_bytes(W, H, bands(3 * k), PALETTE))
    gif = os.path.join(directory, "walk.gif")
    subprocess.run(["convert", "-delay", "10", *frames, gif], check=True)
    first = subprocess.run(["convert", gif + "[0]", "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    with Editor("new-gif", directory) as editor:
        editor.menu("n")
        editor.choose_file("walk.gif")
        editor.settings(label="frame-settings-gif")
        editor.session.move(600, 200)

        def check_frame_1(screen):
            for y in range(0, H, 3):
                for x in range(0, W, 5):
                    at = 3 * (y * W + x)
                    assert near(frame_pixel(screen, x, y), shown(tuple(first[at:at + 3]))), (x, y)
        settled(editor, check_frame_1, "the GIF's first frame drawn")
        editor.shot("main-after-new-gif")
        editor.menu("a")
        editor.choose_file("walk.gif", label="file-selector-after-gif")
        editor.settings(adding=True)
        editor.save_and_quit("out.tlb")
    reference = os.path.join(directory, "ref.tlb")
    tlbtool("new", reference, gif)
    tlbtool("add", reference, gif)
    assert read(os.path.join(directory, "out.tlb")) == read(reference)


if __name__ == "__main__":
    harness.run_tests([test_new_and_add_take_the_first_frame_of_an_animated_gif])
