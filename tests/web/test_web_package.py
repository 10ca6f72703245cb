"""The npm package: `npm pack` of the package the build stages makes a
tarball of the module, its declarations, tlb.wasm and the README, offline;
installed from it into a project, both examples of its README run as
written: the Node one gives what the native reader draws, and the page of
ten lines, served on the loopback, plays the library in headless Chromium."""
import functools
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import harness  # noqa: E402
import chromium  # noqa: E402
from test_web_page import ENV, PLACE, blocks_match, library, native  # noqa: E402

PACKAGE = os.path.join(harness.BUILD, "web", "package")
FILES = ["package/README.md", "package/package.json", "package/tlb-player.d.ts", "package/tlb-player.js",
         "package/tlb.wasm"]


def npm(*words, cwd):
    cache = os.path.join(harness.temp_dir(), "npm-cache")  # nothing of the user's, nothing fetched
    done = subprocess.run(["npm", *words, "--offline", "--no-audit", "--no-fund", "--cache", cache], cwd=cwd, env=ENV,
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, (words, done.stdout[-2000:], done.stderr[-2000:])
    return done.stdout


def readme_blocks(kind):
    with open(os.path.join(harness.SOURCE, "web", "README.md"), encoding="utf-8") as f:
        return re.findall(rf"```{kind}\n(.*?)```", f.read(), re.S)


def installed_project():
    """A project with the packed package installed from its tarball, and hero.tlb beside it."""
    directory = harness.temp_dir()
    npm("pack", "--pack-destination", directory, cwd=PACKAGE)
    tarballs = [name for name in os.listdir(directory) if name.endswith(".tgz")]
    assert len(tarballs) == 1, os.listdir(directory)
    tarball = os.path.join(directory, tarballs[0])
    with tarfile.open(tarball) as archive:
        assert sorted(archive.getnames()) == FILES, archive.getnames()
    project = os.path.join(directory, "project")
    os.mkdir(project)
    with open(os.path.join(project, "package.json"), "w") as f:
        json.dump({"name": "a-game-page", "private": True, "type": "module"}, f)
    npm("install", tarball, cwd=project)
    shutil.copy(library("inplace"), os.path.join(project, "hero.tlb"))
    return project


def test_the_package_and_its_node_example():
    with open(os.path.join(harness.SOURCE, "web", "package.json"), encoding="utf-8") as f:
        manifest = json.load(f)
        f.seek(0)
        assert "http" not in f.read(), "the package names no address"
    with open(os.path.join(harness.SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        version = re.search(r"project\(morvek VERSION (\S+)", f.read()).group(1)
    assert manifest["version"] == version, ("the package's version is the project's", manifest["version"], version)
    assert manifest["type"] == "module" and manifest["license"] == "MIT" and not manifest.get("dependencies")

    project = installed_project()
    (example,) = readme_blocks("js")
    script = os.path.join(project, "example.mjs")
    with open(script, "w") as f:
        f.write(example + "process.stdout.write(JSON.stringify({ facts: facts.frames.length, width, height,"
                          " data: Buffer.from(data).toString('hex') }));\n")
    done = subprocess.run(["node", script], cwd=project, env=ENV, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    got = json.loads(done.stdout)
    width, height, (expected,) = native(library("inplace"), [1000])
    assert (got["facts"], got["width"], got["height"]) == (9, width, height), got
    assert bytes.fromhex(got["data"]) == expected


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *_):
        pass


def test_the_ten_line_page_plays():
    (page,) = readme_blocks("html")
    assert len(page.strip().splitlines()) <= 10, page
    project = installed_project()
    with open(os.path.join(project, "index.html"), "w") as f:
        f.write(page)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=project))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    events = list(range(0, 6001))
    width, height, pictures = native(library("inplace"), events)
    try:
        with chromium.Browser(os.path.join(harness.BUILD, "web-profiles"), 640, 480) as browser:
            tab = browser.page()
            tab.navigate(f"http://127.0.0.1:{server.server_address[1]}/index.html")
            tab.wait_for(f"(p => p.width === {width} && p.style.width === '{4 * width}px')"
                         "(document.getElementById('hero'))", what="the library on the canvas")
            left, top = tab.evaluate(PLACE.replace("'picture'", "'hero'"))[2:]
            shown = []
            deadline = time.monotonic() + 20
            while len(shown) < 2 or shown[-1] <= shown[0]:
                assert time.monotonic() < deadline, ("the page plays on", shown)
                shot_width, _, shot = tab.screenshot()
                # the event it shows, found among the reader's pictures
                found = [event for event in events if blocks_match(shot, shot_width, int(left), int(top), 4,
                                                                   pictures[event], width, height,
                                                                   behind=(0, 0, 0, 0)) is None]
                assert found, "a picture the reader draws"
                shown.append(found[0])
                time.sleep(0.1)
    finally:
        server.shutdown()
        server.server_close()


if __name__ == "__main__":
    harness.run_tests([test_the_package_and_its_node_example, test_the_ten_line_page_plays])
