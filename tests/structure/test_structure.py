"""The tree's structure as built: the layering and the absence of circles
(scripts/check_layout.py), a data core with no mutable state of its own, a
tlbtool without Allegro, and the house style."""
import os
import re
import shutil
import subprocess
import sys
import unittest

BUILD = os.environ.get("MORVEK_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test"))
SOURCE = os.environ.get("MORVEK_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))


def mutable_objects(path):
    """(object file, symbol) of every variable in a writable section of the archive or object at path: data
    and bss, but not what is written once at load (.data.rel.ro and the unwinder's references)."""
    listing = subprocess.run(["objdump", "-t", "-C", path], capture_output=True, text=True, check=True).stdout
    found, member = [], os.path.basename(path)
    for line in listing.splitlines():
        header = re.match(r"^(\S+):\s+file format", line)
        if header:
            member = header.group(1)
            continue
        symbol = re.match(r"^[0-9a-f]+ (.{7}) (\S+)\s+[0-9a-f]+\s+(.+)$", line)
        if not symbol or "O" not in symbol.group(1):
            continue
        section, name = symbol.group(2), symbol.group(3).replace(".hidden ", "").strip()
        if name.startswith("DW.ref."):
            continue  # the unwinder's reference to a personality routine or type, set at load
        if re.match(r"^\.(t?data|t?bss)(\.|$)", section) and not section.startswith(".data.rel.ro"):
            found.append((member, name))
    return found


class Structure(unittest.TestCase):
    def test_layers_and_circles(self):
        result = subprocess.run([sys.executable, os.path.join(SOURCE, "scripts", "check_layout.py"), SOURCE],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_layout_check_sees_a_breach(self):
        # a core header that reaches the layer above, a layer that reaches more of
        # the core than its value headers, and a circle of two editor modules
        import tempfile
        with tempfile.TemporaryDirectory() as root:
            for folder in ("core", "gfx", "toolkit", "editor", "tools"):
                os.makedirs(os.path.join(root, folder))
            with open(os.path.join(root, "gfx", "surface.h"), "w") as out:
                out.write('#include "core/rgb.h"\n')
            with open(os.path.join(root, "core", "rgb.h"), "w") as out:
                out.write("#pragma once\n")
            with open(os.path.join(root, "core", "library.h"), "w") as out:
                out.write('#include "gfx/surface.h"\n')
            with open(os.path.join(root, "toolkit", "form.cpp"), "w") as out:
                out.write('#include "core/library.h"\n#include "core/rgb.h"\n')
            with open(os.path.join(root, "editor", "a.h"), "w") as out:
                out.write('#include "editor/b.h"\n')
            with open(os.path.join(root, "editor", "b.cpp"), "w") as out:
                out.write('#include "editor/a.h"\n')
            with open(os.path.join(root, "editor", "b.h"), "w") as out:
                out.write("#pragma once\n")
            result = subprocess.run([sys.executable, os.path.join(SOURCE, "scripts", "check_layout.py"), root],
                                    capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn("core/library includes gfx/surface", result.stdout)
        self.assertIn("toolkit/form includes core/library", result.stdout)
        self.assertNotIn("includes core/rgb", result.stdout)
        self.assertIn("circle: editor/a -> editor/b", result.stdout)

    def test_the_core_holds_no_mutable_state(self):
        library = os.path.join(BUILD, "core", "libmorvek_core.a")
        symbols = subprocess.run(["nm", "-C", library], capture_output=True, text=True, check=True).stdout
        # data and bss symbols are variables that outlive a call
        mutable = [line for line in symbols.splitlines() if re.match(r"^[0-9a-f]+ [bBdD] ", line)]
        self.assertEqual(mutable, [])
        for name in os.listdir(os.path.join(SOURCE, "core")):
            if name.endswith(".h"):
                with open(os.path.join(SOURCE, "core", name)) as header:
                    self.assertNotRegex(header.read(), r"(?m)^\s*extern\b", name)

    def test_the_editor_holds_no_mutable_state_but_the_session(self):
        library = os.path.join(BUILD, "editor", "libmorvek_app.a")
        self.assertEqual(mutable_objects(library), [("session.cpp.o", "current")])

    def test_the_state_check_sees_a_variable(self):
        # a file-scope variable and a function's static are state; constant tables, even of pointers, are not
        import tempfile
        with tempfile.TemporaryDirectory() as root:
            source = os.path.join(root, "state.cpp")
            with open(source, "w") as out:
                out.write("static int counter;\nint* counted() { static int calls; ++calls; return &counter; }\n"
                          "extern const char* const names[] = {\"a\", \"b\"};\n"
                          "void (*const hooks[])() = {nullptr};\nconst char* name(int i) { return names[i]; }\n")
            objects = os.path.join(root, "state.o")
            subprocess.run(["c++", "-O2", "-fPIC", "-c", source, "-o", objects], check=True)
            found = sorted(name for _, name in mutable_objects(objects))
        self.assertEqual(found, ["counted()::calls", "counter"])

    def test_the_architecture_document_holds(self):
        with open(os.path.join(SOURCE, "docs", "ARCHITECTURE.md"), encoding="utf-8") as document:
            text = document.read()
        # the layers as the layout check enforces them
        sys.path.insert(0, os.path.join(SOURCE, "scripts"))
        import check_layout
        layers = {}
        for folder, allowed in re.findall(r"(?m)^\| `(\w+)` \| ((?:`[\w/]+`(?:, )?)+) \|$", text):
            layers[folder] = set(re.findall(r"`([\w/]+)`", allowed))
        self.assertEqual(layers, check_layout.ALLOWED)
        # the one mutable variable of the editor it names
        self.assertIn("the only mutable file-scope variable is `current` in `editor/session.cpp`", text)
        # every rule's place names a function of that file
        rules = re.findall(r"(?m)^\| [^|]+ \| `([\w/]+\.(?:cpp|h))` `(\w+)\(\)` \|$", text)
        self.assertGreaterEqual(len(rules), 15)
        for path, function in rules:
            with open(os.path.join(SOURCE, path), encoding="utf-8") as source:
                self.assertRegex(source.read(), r"(?m)^[\w:<>,&* ]*\b%s\(" % function, path + " " + function)

    def test_tlbtool_needs_no_allegro(self):
        tlbtool = os.path.join(BUILD, "tools", "tlbtool")
        libraries = subprocess.run(["ldd", tlbtool], capture_output=True, text=True, check=True).stdout
        self.assertNotRegex(libraries, r"(?i)alleg|libX11")
        self.assertRegex(libraries, r"libpng")

    def test_house_style(self):
        self.assertIsNotNone(shutil.which("clang-format"), "clang-format is not installed")
        files = []
        for folder in ("core", "gfx", "toolkit", "editor", "tools", "reader", "fuzz", "bench", "tests", "desktop",
                       "web"):
            for directory, _, names in os.walk(os.path.join(SOURCE, folder)):
                files += [os.path.join(directory, n) for n in sorted(names) if n.endswith((".cpp", ".h", ".c"))]
        result = subprocess.run(["clang-format", "--dry-run", "-Werror"] + files, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr[:4000])


if __name__ == "__main__":
    unittest.main()
