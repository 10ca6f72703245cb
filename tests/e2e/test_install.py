"""cmake --install into a scratch prefix: the programs, the desktop entry as
desktop-file-validate sees it, the icon at each size, the manual pages as man
renders them, and the installed programs' --version, --help and refusals."""
import os
import shutil
import struct
import subprocess

import harness

FILES = ["bin/morvek", "bin/tlbtool", "share/applications/morvek.desktop",
         "share/icons/hicolor/48x48/apps/morvek.png", "share/icons/hicolor/128x128/apps/morvek.png",
         "share/man/man1/morvek.1", "share/man/man1/tlbtool.1", "share/doc/morvek/copyright"]

# What each page must cover: every option, subcommand and key, the exit statuses and the files.
MORVEK_PAGE = ["--scale N", "--fullscreen", "--help", "--version", "MORVEK_SCALE", "KEYS", "New Tlb", "Reuse Tlb",
               "Add Frame", "Copy Frame", "Cut Frame", "Save Tlb", "Loop Start", "cYcle Tlb", "Exit", "Escape", "Tab",
               "FILES", "*.tlb", "PNG", "PCX", "EXIT STATUS", "XDG_STATE_HOME", "unsaved", "130"]
TLBTOOL_PAGE = ["new LIB PICTURE", "add LIB PICTURE", "add LIB SHEET --grid W,H", "copy LIB N", "cut LIB",
                "cycle LIB LETTER FIRST LENGTH PERIOD", "cycle LIB LETTER off", "info LIB", "check LIB",
                "export LIB DIR", "--cut X,Y,W,H", "--disp X,Y", "--palette-start N", "--method M", "--grid W,H",
                "--skip-empty", "--raw", "gif LIB OUT.gif", "--seconds S", "--scale N", "--help", "--version", "FILES",
                "frame-NNN.png", "OUT.gif", "EXIT STATUS"]


def run(argv, **kwargs):
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", MORVEK_SCALE="", MANWIDTH="200")
    env.pop("DISPLAY", None)
    return subprocess.run(argv, env=env, capture_output=True, text=True, timeout=60, **kwargs)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(33)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", path
    width, height, depth, colour = struct.unpack(">IIBB", head[16:26])
    return width, height, depth, colour


def rendered(page):
    done = run(["man", "--warnings", "-l", page])
    assert done.returncode == 0, done.stderr
    assert done.stderr == "", f"{page}: {done.stderr}"
    return " ".join(done.stdout.split())  # justified lines have runs of blanks


def test_install_into_a_prefix():
    prefix = harness.temp_dir()
    try:
        done = run(["cmake", "--install", harness.BUILD, "--prefix", prefix])
        assert done.returncode == 0, done.stderr
        for name in FILES:
            assert os.path.isfile(os.path.join(prefix, name)), name
        for name in ("bin/morvek", "bin/tlbtool"):
            assert os.access(os.path.join(prefix, name), os.X_OK), name

        entry = os.path.join(prefix, "share/applications/morvek.desktop")
        done = run(["desktop-file-validate", entry])
        assert done.returncode == 0 and done.stdout == "", done.stdout + done.stderr
        with open(entry) as f:
            lines = f.read().splitlines()
        assert "Categories=Graphics;2DGraphics;" in lines
        assert "Exec=morvek" in lines and "Icon=morvek" in lines and "Name=Morvek" in lines

        for size in (48, 128):
            path = os.path.join(prefix, f"share/icons/hicolor/{size}x{size}/apps/morvek.png")
            assert png_size(path) == (size, size, 8, 6), path  # 8-bit RGBA

        morvek_page = rendered(os.path.join(prefix, "share/man/man1/morvek.1"))
        tlbtool_page = rendered(os.path.join(prefix, "share/man/man1/tlbtool.1"))
        for text in MORVEK_PAGE:
            assert text in morvek_page, ("morvek.1", text)
        for text in TLBTOOL_PAGE:
            assert text in tlbtool_page, ("tlbtool.1", text)

        morvek, tlbtool = os.path.join(prefix, "bin/morvek"), os.path.join(prefix, "bin/tlbtool")
        for program, name in ((morvek, "morvek"), (tlbtool, "tlbtool")):
            done = run([program, "--version"])
            assert done.returncode == 0 and done.stdout.startswith(name + " ") and done.stdout.count("\n") == 1, done
        done = run([morvek, "--help"])
        assert done.returncode == 0 and "--fullscreen" in done.stdout and "cYcle Tlb" in done.stdout, done
        done = run([morvek, "--frobnicate"])
        assert done.returncode == 2 and "usage: morvek" in done.stderr and done.stdout == "", done
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    harness.run_tests([test_install_into_a_prefix])
