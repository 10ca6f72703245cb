"""cpack -G DEB: one package with the installed files under /usr, and the
Debian packages it depends on declared once each, as dpkg-deb reads them;
lintian finds no error in it, and none of the faults it once had."""
import glob
import gzip
import os
import re
import shutil
import subprocess

import harness

RUNTIME = ["liballegro4.4", "libpng16-16", "libgif7", "libx11-6"]  # zlib1g comes in with libpng16-16
CONTENTS = ["./usr/bin/morvek", "./usr/bin/tlbtool", "./usr/bin/tlbplay", "./usr/share/applications/morvek.desktop",
            "./usr/share/icons/hicolor/48x48/apps/morvek.png", "./usr/share/icons/hicolor/128x128/apps/morvek.png",
            "./usr/share/man/man1/morvek.1.gz", "./usr/share/man/man1/tlbtool.1.gz",
            "./usr/share/man/man1/tlbplay.1.gz", "./usr/share/doc/morvek/copyright",
            "./usr/share/doc/morvek/changelog.gz", "./usr/share/doc/morvek/library.schema.json",
            "./usr/share/mime/packages/morvek.xml",
            "./usr/share/thumbnailers/morvek.thumbnailer", "./usr/share/metainfo/invalid.morvek.Morvek.metainfo.xml",
            "./usr/share/morvek/web/tlb.wasm", "./usr/share/morvek/web/tlb-player.js",
            "./usr/share/morvek/web/tlb-player.d.ts", "./usr/share/morvek/web/README.md",
            "./usr/share/morvek/web/package.json"]
# What lintian said of the package before: none of it may come back, whatever its level.
FORMER_TAGS = ["no-changelog", "uncompressed-manual-page", "unstripped-binary-or-object", "binary-without-manpage",
               "extended-description-line-too-long", "no-copyright-file", "bogus-mail-host"]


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
        names = [entry.split()[0] for entry in values["Depends"].split(", ")]
        assert len(names) == len(set(names)), ("each dependency once", values["Depends"])
        for name in RUNTIME:
            assert name in names, (name, values["Depends"])
        listing = run(["dpkg-deb", "-c", package])
        paths = {line.split()[-1] for line in listing.splitlines()}
        for path in CONTENTS:
            assert path in paths, path
        modes = {line.split()[-1]: line.split()[0] for line in listing.splitlines()}
        assert modes["./usr/bin/morvek"].startswith("-rwxr-xr-x"), modes["./usr/bin/morvek"]

        unpacked = os.path.join(out, "unpacked")
        run(["dpkg-deb", "-x", package, unpacked])
        with gzip.open(os.path.join(unpacked, "usr/share/doc/morvek/changelog.gz"), "rt") as f:
            first = f.readline()
        assert first.startswith(f"morvek ({values['Version']}) "), ("the changelog's version is the package's", first)
        for program in ("morvek", "tlbtool", "tlbplay"):
            sections = run(["objdump", "-h", os.path.join(unpacked, "usr/bin", program)])
            assert ".debug_info" not in sections and ".symtab" not in sections, (program, "stripped")

        done = subprocess.run(["lintian", "--display-info", "--pedantic", package], capture_output=True, text=True,
                              timeout=240)
        tags = [line for line in done.stdout.splitlines() if re.match(r"[EWIPX]: ", line)]
        errors = [line for line in tags if line.startswith("E: ")]
        assert not errors, "\n".join(errors)
        for tag in FORMER_TAGS:
            assert not any(f" {tag}" in line for line in tags), (tag, tags)
    finally:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    harness.run_tests([test_debian_package])
