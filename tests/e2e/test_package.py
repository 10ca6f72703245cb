"""cpack -G DEB: one package with the installed files under /usr, and the
Debian packages it depends on declared, as dpkg-deb reads them."""
import glob
import os
import re
import shutil
import subprocess

import harness

RUNTIME = ["liballegro4.4", "libpng16-16", "zlib1g", "libgif7"]
CONTENTS = ["./usr/bin/morvek", "./usr/bin/tlbtool", "./usr/share/applications/morvek.desktop",
            "./usr/share/icons/hicolor/48x48/apps/morvek.png", "./usr/share/icons/hicolor/128x128/apps/morvek.png",
            "./usr/share/man/man1/morvek.1", "./usr/share/man/man1/tlbtool.1", "./usr/share/doc/morvek/copyright"]


def run(argv):
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    done = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=240)
    assert done.returncode == 0, (argv, done.stdout[-2000:], done.stderr[-2000:])
    return done.stdout


def test_debian_package():
    out = harness.temp_dir()
    try:
        run(["cpack", "-G", "DEB", "--config", os.path.join(harness.BUILD, "CPackConfig.cmake"), "-B", out])
        packages = glob.glob(os.path.join(out, "morvek_*.deb"))
        assert len(packages) == 1, os.listdir(out)
        package = packages[0]
        fields = run(["dpkg-deb", "-f", package, "Package", "Version", "Architecture", "Depends", "Section"])
        values = dict(line.split(": ", 1) for line in fields.splitlines())
        assert values["Package"] == "morvek" and values["Section"] == "graphics", values
        assert re.fullmatch(r"\d+\.\d+\.\d+", values["Version"]), values
        declared = {entry.split()[0] for entry in values["Depends"].split(", ")}
        for name in RUNTIME:
            assert name in declared, (name, values["Depends"])
        assert "libx11-6" in declared, "found by dpkg-shlibdeps"
        listing = run(["dpkg-deb", "-c", package])
        paths = {line.split()[-1] for line in listing.splitlines()}
        for path in CONTENTS:
            assert path in paths, path
        modes = {line.split()[-1]: line.split()[0] for line in listing.splitlines()}
        assert modes["./usr/bin/morvek"].startswith("-rwxr-xr-x"), modes["./usr/bin/morvek"]
    finally:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    harness.run_tests([test_debian_package])
