"""tlbtool html: one page that holds the web player and the library, its
bytes as they are in the file, the wasm and the module as built, nothing to
fetch; to a file or standard output; and every refusal (a library Reuse
refuses, the library as the output, a bad scale) with no page left behind.
How the page plays is tests/web/test_web_page.py's."""
import base64
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_tlbtool as tools  # noqa: E402

BLOCK = r'<script type="application/octet-stream" id="{}"[^>]*>([^<]*)</script>'


class Html(tools.ToolTest):
    def page(self, *options, library="a.tlb", name="a.html"):
        self.ok("html", self.path(library), self.path(name), *options)
        with open(self.path(name), encoding="utf-8") as f:
            return f.read()

    def block(self, page, name):
        match = re.search(BLOCK.format(name), page)
        self.assertIsNotNone(match, name)
        return base64.b64decode(match.group(1), validate=True)

    def test_the_page_holds_the_library_the_wasm_and_the_module(self):
        self.start()
        self.ok("cycle", self.path("a.tlb"), "A", "241", "4", "2", "backwards")
        page = self.page()
        self.assertEqual(self.block(page, "tlb-library"), self.read("a.tlb"))
        with open(os.path.join(tools.BUILD, "web", "package", "tlb.wasm"), "rb") as f:
            self.assertEqual(self.block(page, "tlb-wasm"), f.read())
        with open(os.path.join(tools.SOURCE, "web", "tlb-player.js"), encoding="utf-8") as f:
            self.assertIn(f.read(), page)
        self.assertTrue(page.startswith("<!DOCTYPE html>"))
        self.assertIn('data-scale="1"', page)
        self.assertIn("<title>a.tlb</title>", page)
        self.assertNotIn("{{", page)
        # nothing outside the page: no address, no source or link to load
        self.assertIsNone(re.search(r"(?i)https?:|\bsrc=|\bhref=|<link|@import|\bimport\s*\(|fetch\(['\"]", page))
        self.assertIn('data-scale="3"', self.page("--scale", "3", name="b.html"))
        self.assertEqual(self.leftovers(), [])

    def test_standard_output_and_a_name_made_safe(self):
        self.start()
        odd = "hero <1> & 'co'.tlb"
        os.rename(self.path("a.tlb"), self.path(odd))
        page = self.page(library=odd)
        self.assertIn("<title>hero &lt;1&gt; &amp; &#39;co&#39;.tlb</title>", page)
        code, out, err = self.run_tool("html", self.path(odd), "-", "--scale", "2")
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(out, page.replace('data-scale="1"', 'data-scale="2"'))

    def test_what_is_refused_leaves_no_page(self):
        self.start()
        damaged = bytearray(self.read("a.tlb"))
        first = int.from_bytes(damaged[20:24], "little")
        damaged[first:first + 2] = (200).to_bytes(2, "little")  # taller than its data
        with open(self.path("damaged.tlb"), "wb") as f:
            f.write(damaged)
        with open(self.path("text.tlb"), "w") as f:
            f.write("no library at all\n")
        out = self.path("out.html")
        self.refused(self.path("damaged.tlb"), "html", self.path("damaged.tlb"), out, contains="damaged library")
        self.refused(self.path("text.tlb"), "html", self.path("text.tlb"), out, contains="not a tile")
        self.refused(self.path("none.tlb"), "html", self.path("none.tlb"), out, contains="Can't open")
        self.refused(self.path("none/out.html"), "html", self.path("a.tlb"), self.path("none/out.html"),
                     contains="Can't create")
        before = self.read("a.tlb")
        self.refused(self.path("a.tlb"), "html", self.path("a.tlb"), self.path("a.tlb"), contains="library itself")
        self.assertEqual(self.read("a.tlb"), before)
        self.assertFalse(os.path.exists(out))
        for words, error in ((["--scale", "0"], "--scale: expects a whole number from 1 to 8"),
                             (["--scale", "9"], "--scale: expects a whole number from 1 to 8"),
                             (["--size", "4"], "--size: unknown option"),
                             (["extra"], "html: wrong number of arguments (see --help)")):
            code, _, err = self.run_tool("html", self.path("a.tlb"), out, *words)
            self.assertEqual((code, err), (tools.USAGE, "tlbtool: " + error + "\n"), words)
        code, _, err = self.run_tool("html", self.path("a.tlb"), "")
        self.assertEqual((code, err), (tools.USAGE, "tlbtool: html: OUT.html must not be empty\n"))
        self.assertEqual(sorted(os.listdir(self.root)), ["a.tlb", "base.png", "damaged.tlb", "text.tlb"])

    def test_help(self):
        code, out, err = self.run_tool("html", "--help")
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(out.startswith("usage: tlbtool html LIB OUT.html [--scale N]\n"))
        for words in ("10 ms", "128th", "#event=E&paused&bare", "1 to 8"):
            self.assertIn(words, out)
        code, out, _ = self.run_tool("--help")
        self.assertIn("  html LIB OUT.html [--scale N]\n", out)


if __name__ == "__main__":
    unittest.main()
