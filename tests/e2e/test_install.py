"""cmake --install into a scratch prefix: the programs, the desktop entry as
desktop-file-validate sees it, the icon at each size, the manual pages as man
renders them, and the installed programs' --version, --help and refusals.
And what a file manager makes of the prefix: a library known by its bytes
without its extension, the editor as its default program, the thumbnailer
entry's command making a preview no larger than asked, and the AppStream
metadata as appstreamcli validates it."""
import base64
import configparser
import os
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import harness

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from pictures import png_bytes  # noqa: E402

MIME_TYPE = "application/x-morvek-tlb"
METAINFO = "share/metainfo/invalid.morvek.Morvek.metainfo.xml"
FILES = ["bin/morvek", "bin/tlbtool", "bin/tlbplay", "share/applications/morvek.desktop",
         "share/icons/hicolor/48x48/apps/morvek.png", "share/icons/hicolor/128x128/apps/morvek.png",
         "share/man/man1/morvek.1.gz", "share/man/man1/tlbtool.1.gz", "share/man/man1/tlbplay.1.gz",
         "share/doc/morvek/copyright", "share/doc/morvek/changelog.gz", "share/doc/morvek/library.schema.json",
         "share/mime/packages/morvek.xml",
         "share/thumbnailers/morvek.thumbnailer", METAINFO]
WEB = ["share/morvek/web/" + name for name in ("tlb.wasm", "tlb-player.js", "tlb-player.d.ts", "README.md",
                                               "package.json")]
README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")

# What each page must cover: every option, subcommand and key, the exit statuses and the files.
MORVEK_PAGE = ["--scale N", "--fullscreen", "--help", "--version", "MORVEK_SCALE", "KEYS", "New Tlb", "Reuse Tlb",
               "Add Frame", "Copy Frame", "Cut Frame", "Save Tlb", "Loop Start", "cYcle Tlb", "Exit", "Escape", "Tab",
               "FILES", "*.tlb", "PNG", "PCX", "EXIT STATUS", "XDG_STATE_HOME", "unsaved", "130", "LIBRARY",
               "THE SCREEN", "240 colours", "groups of 4 pixels", "after trimming", "method 23", "10 ms", "/media",
               "tlbplay(1)"]
TLBTOOL_PAGE = ["new LIB PICTURE", "add LIB PICTURE", "add LIB SHEET --grid W,H", "copy LIB N", "cut LIB",
                "cycle LIB LETTER FIRST LENGTH PERIOD", "cycle LIB LETTER off", "info LIB", "check LIB",
                "export LIB DIR", "--cut X,Y,W,H", "--disp X,Y", "--palette-start N", "--method M", "--grid W,H",
                "--skip-empty", "--raw", "gif LIB OUT.gif", "--seconds S", "--scale N", "--help", "--version", "FILES",
                "frame-NNN.png", "OUT.gif", "EXIT STATUS", "10 ms", "groups of 4 pixels", "240 colours",
                "method 23", "tlbplay(1)", "html LIB OUT.html", "#event=E&paused&bare", "/usr/share/morvek/web", "delete LIB N", "move LIB N M",
                "insert LIB N PICTURE", "replace LIB N PICTURE", "unpack LIB DIR", "build DIR/library.json OUT.tlb",
                "SOURCES", "library.schema.json"]
TLBPLAY_PAGE = ["tlbplay LIB [--scale N]", "--help", "1 to 4", "10 ms", "128th timer event", "KEYS", "Escape",
                "EXIT STATUS", "morvek(1)", "tlbtool(1)"]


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
        for name in FILES + WEB:
            assert os.path.isfile(os.path.join(prefix, name)), name
        for name in ("bin/morvek", "bin/tlbtool"):
            assert os.access(os.path.join(prefix, name), os.X_OK), name

        entry = os.path.join(prefix, "share/applications/morvek.desktop")
        done = run(["desktop-file-validate", entry])
        assert done.returncode == 0 and done.stdout == "", done.stdout + done.stderr
        with open(entry) as f:
            lines = f.read().splitlines()
        assert "Categories=Graphics;2DGraphics;" in lines
        assert "Exec=morvek %f" in lines and "Icon=morvek" in lines and "Name=Morvek" in lines
        assert f"MimeType={MIME_TYPE};" in lines and "StartupWMClass=morvek" in lines

        for size in (48, 128):
            path = os.path.join(prefix, f"share/icons/hicolor/{size}x{size}/apps/morvek.png")
            assert png_size(path) == (size, size, 8, 6), path  # 8-bit RGBA

        for page, texts in (("morvek", MORVEK_PAGE), ("tlbtool", TLBTOOL_PAGE), ("tlbplay", TLBPLAY_PAGE)):
            shown = rendered(os.path.join(prefix, f"share/man/man1/{page}.1.gz"))
            for text in texts:
                assert text in shown, (f"{page}.1", text)

        morvek, tlbtool = os.path.join(prefix, "bin/morvek"), os.path.join(prefix, "bin/tlbtool")
        for program, name in ((morvek, "morvek"), (tlbtool, "tlbtool")):
            done = run([program, "--version"])
            assert done.returncode == 0 and done.stdout.startswith(name + " ") and done.stdout.count("\n") == 1, done
        done = run([morvek, "--help"])
        assert done.returncode == 0 and "--fullscreen" in done.stdout and "cYcle Tlb" in done.stdout, done
        done = run([morvek, "--frobnicate"])
        assert done.returncode == 2 and "usage: morvek" in done.stderr and done.stdout == "", done

        # the installed tlbtool writes pages on its own, with the player installed beside it
        made = os.path.join(prefix, "page.tlb")
        picture = os.path.join(prefix, "page.png")
        with open(picture, "wb") as f:
            f.write(png_bytes(8, 2, list(range(8)) * 2, [(30 * k, 0, 0) for k in range(8)] + [(255, 0, 255)] * 248))
        assert run([tlbtool, "new", made, picture]).returncode == 0
        page = os.path.join(prefix, "page.html")
        done = run([tlbtool, "html", made, page])
        assert done.returncode == 0 and done.stderr == "", done
        with open(page, encoding="utf-8") as f:
            text = f.read()
        wasm = re.search(r'id="tlb-wasm">([^<]*)<', text).group(1)
        with open(os.path.join(prefix, "share/morvek/web/tlb.wasm"), "rb") as f:
            assert base64.b64decode(wasm) == f.read(), "the page's player is the one installed"

        tlbplay = os.path.join(prefix, "bin/tlbplay")
        done = run([tlbplay, "--help"])
        assert done.returncode == 0 and done.stderr == "", done
        assert done.stdout.startswith("usage: tlbplay LIB [--scale N]") and "1 to 4" in done.stdout, done
        for argv in ([], ["a.tlb", "b.tlb"], ["a.tlb", "--scale", "5"], ["--frobnicate"]):
            done = run([tlbplay, *argv])
            assert done.returncode == 2 and done.stderr.startswith("usage: tlbplay") and done.stdout == "", done
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


def desktop_environment(prefix, **more):
    """A session whose only data directories are the prefix's and the system's, as a GNOME file manager's."""
    env = dict(PATH=os.path.join(prefix, "bin") + os.pathsep + os.environ["PATH"], HOME=prefix,
               XDG_DATA_HOME=os.path.join(prefix, "share"), XDG_DATA_DIRS="/usr/share",
               XDG_CURRENT_DESKTOP="GNOME", ASAN_OPTIONS="detect_leaks=0", **more)
    return env


def file_type(path, env):
    done = subprocess.run(["xdg-mime", "query", "filetype", path], env=env, capture_output=True, text=True,
                          timeout=60)
    assert done.returncode == 0, done
    return done.stdout.strip()


def test_file_managers_know_a_library():
    prefix = harness.temp_dir()
    try:
        done = run(["cmake", "--install", harness.BUILD, "--prefix", prefix])
        assert done.returncode == 0, done.stderr
        files = os.path.join(prefix, "files")
        os.mkdir(files)
        palette = [(40 * k, 200, 255 - 40 * k) for k in range(4)] + [(255, 0, 255)] + [(0, 0, 0)] * 251
        picture = os.path.join(files, "hero.png")
        with open(picture, "wb") as f:
            f.write(png_bytes(16, 8, [(x + y) % 4 for y in range(8) for x in range(16)], palette))
        made = os.path.join(files, "made.tlb")
        done = run([os.path.join(prefix, "bin/tlbtool"), "new", made, picture])
        assert done.returncode == 0, done
        with open(made, "rb") as f:
            blob = f.read()
        assert blob[:4] == b"HLIB" and blob[12:16] == b"TILE"
        samples = {"hero": (blob, MIME_TYPE),                              # a library without its extension
                   "hero.tlb": (blob, MIME_TYPE),
                   "not-tile": (blob[:12] + b"TILX" + blob[16:], None),   # HLIB alone is not enough
                   "short": (b"HLIB", None)}
        for name, (data, _) in samples.items():
            with open(os.path.join(files, name), "wb") as f:
                f.write(data)

        env = desktop_environment(prefix)
        before = file_type(os.path.join(files, "hero"), env)
        assert before != MIME_TYPE, "known before the type was installed"
        for command in (["update-mime-database", os.path.join(prefix, "share/mime")],
                        ["update-desktop-database", os.path.join(prefix, "share/applications")]):
            done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=60)
            assert done.returncode == 0, done
        for name, (_, expected) in samples.items():
            found = file_type(os.path.join(files, name), env)
            if expected:
                assert found == expected, (name, found)
            else:
                assert found != MIME_TYPE, (name, found)
        done = subprocess.run(["xdg-mime", "query", "default", MIME_TYPE], env=env, capture_output=True, text=True,
                              timeout=60)
        assert done.stdout.strip() == "morvek.desktop", done

        entry = configparser.ConfigParser(interpolation=None)
        entry.read(os.path.join(prefix, "share/thumbnailers/morvek.thumbnailer"))
        thumbnailer = entry["Thumbnailer Entry"]
        assert thumbnailer["MimeType"] == MIME_TYPE + ";" and thumbnailer["TryExec"] == "tlbtool"
        for size in (128, 40, 8):
            out = os.path.join(files, f"thumbnail-{size}.png")
            words = [{"%i": os.path.join(files, "hero"), "%o": out, "%s": str(size)}.get(word, word)
                     for word in thumbnailer["Exec"].split()]
            assert shutil.which(words[0], path=env["PATH"]).startswith(prefix), "the installed tlbtool"
            done = subprocess.run(words, env=env, capture_output=True, text=True, timeout=60)
            assert done.returncode == 0, (words, done)
            width, height, _, _ = png_size(out)
            assert 0 < width <= size and 0 < height <= size and width == 2 * height, (size, width, height)
            assert width * 2 > size or size < 16, "the largest whole scale that fits"
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


def test_appstream_metadata():
    prefix = harness.temp_dir()
    try:
        done = run(["cmake", "--install", harness.BUILD, "--prefix", prefix])
        assert done.returncode == 0, done.stderr
        path = os.path.join(prefix, METAINFO)
        done = run(["appstreamcli", "validate", "--no-net", path])
        assert done.returncode == 0, done.stdout + done.stderr
        component = ElementTree.parse(path).getroot()
        assert component.findtext("launchable") == "morvek.desktop"
        assert component.findtext("provides/mediatype") == MIME_TYPE
        assert {b.text for b in component.findall("provides/binary")} == {"morvek", "tlbtool", "tlbplay"}
        version = run([os.path.join(prefix, "bin/morvek"), "--version"]).stdout.split()[1]
        assert component.find("releases/release").get("version") == version
        with open(README) as f:
            screenshot = re.search(r"!\[([^]]+)\]\(docs/screenshot\.png\)", f.read())
        assert screenshot, "the README shows docs/screenshot.png"
        assert component.findtext("screenshots/screenshot/caption") == screenshot.group(1)
        assert component.findtext("screenshots/screenshot/image").endswith("/screenshot.png")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    harness.run_tests([test_install_into_a_prefix, test_file_managers_know_a_library, test_appstream_metadata])
