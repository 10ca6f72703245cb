"""The game reader as a game builds it, with the C compiler alone: the header
opens with its version, the thread rule and the project's licence; compiled
it holds no variables, and with TLB_STATIC exports nothing; every build of
it (the AVX2 loops chosen at run time or forced, the SSE2 loops, the plain C
ones, -O0 to -O3, static or not) writes the same bytes on every test library;
and it compiles for WebAssembly with no warning, its SIMD loops left out."""
import glob
import os
import re
import subprocess
import tempfile
import unittest

SOURCE = os.environ.get("MORVEK_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
HEADER = os.path.join(SOURCE, "reader", "tlb.h")
CHECK = os.path.join(SOURCE, "tests", "reader", "c99_check.c")
LIBRARIES = sorted(glob.glob(os.path.join(SOURCE, "tests", "data", "reader", "*.tlb")))
FLAGS = ["-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", "-I" + SOURCE]


def words(text):
    return " ".join(text.split())


def opening_comment():
    with open(HEADER) as header:
        text = header.read()
    return text[: text.index("*/")]


def compile_c(source, output, *flags, link=True, compiler=("cc",)):
    command = list(compiler) + FLAGS + list(flags) + (["-o", output, source] if link else ["-c", "-o", output, source])
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(" ".join(command) + "\n" + result.stderr)


def has_avx2():
    with open("/proc/cpuinfo") as cpus:
        return any(line.startswith("flags") and " avx2" in line for line in cpus)


def wasm_compiler():
    """clang for wasm32-wasi with the C library's headers (in the sysroot
    where there is one, else where Debian's wasi-libc puts them), or None."""
    sysroot = "/usr/share/wasi-sysroot"
    compiler = ["clang", "--target=wasm32-wasi"] + (["--sysroot=" + sysroot] if os.path.isdir(sysroot) else [])
    with tempfile.TemporaryDirectory() as scratch:
        probe = os.path.join(scratch, "probe.c")
        with open(probe, "w") as out:
            out.write("#include <string.h>\nint probe(void) { return 0; }\n")
        try:
            result = subprocess.run(compiler + ["-c", "-o", os.path.join(scratch, "probe.o"), probe],
                                    capture_output=True)
        except FileNotFoundError:
            return None
    return compiler if result.returncode == 0 else None


class ReaderHeader(unittest.TestCase):
    def test_opening_comment(self):
        comment = opening_comment()
        with open(os.path.join(SOURCE, "LICENSE")) as licence:
            self.assertIn(words(licence.read()), words(comment))
        self.assertIn("No global state; one `tlb_library` may be read by many threads at once.", words(comment))
        with open(HEADER) as header:
            text = header.read()
        major = re.search(r"#define TLB_VERSION_MAJOR (\d+)", text).group(1)
        minor = re.search(r"#define TLB_VERSION_MINOR (\d+)", text).group(1)
        self.assertIn("version %s.%s" % (major, minor), words(comment))
        with open(os.path.join(SOURCE, "reader", "README.md")) as readme:
            self.assertIn("version %s.%s" % (major, minor), words(readme.read()))

    def test_no_variables_and_static_exports_nothing(self):
        with tempfile.TemporaryDirectory() as scratch:
            source = os.path.join(scratch, "reader.c")
            with open(source, "w") as out:
                out.write('#define TLB_IMPLEMENTATION\n#include "reader/tlb.h"\n')
            for flags in ([], ["-DTLB_NO_SSE2"], ["-DTLB_NO_AVX2"], ["-DTLB_STATIC"]):
                objects = os.path.join(scratch, "reader.o")
                compile_c(source, objects, "-O2", *flags, link=False)
                symbols = subprocess.run(["nm", objects], capture_output=True, text=True, check=True).stdout
                # data and bss symbols are variables that outlive a call
                self.assertEqual([s for s in symbols.splitlines() if re.match(r"^[0-9a-f]+ [bBdD] ", s)], [], flags)
                exported = [s.split()[-1] for s in symbols.splitlines() if re.match(r"^[0-9a-f]+ T ", s)]
                if flags == ["-DTLB_STATIC"]:
                    self.assertEqual(exported, [])
                else:
                    self.assertIn("tlb_blit", exported)
                    self.assertTrue(all(name.startswith("tlb_") for name in exported), exported)

    def test_every_build_writes_the_same_bytes(self):
        self.assertGreaterEqual(len(LIBRARIES), 4)
        builds = [["-O0"], ["-O2"], ["-O3"], ["-O2", "-DTLB_NO_SSE2"], ["-O3", "-DTLB_NO_SSE2"],
                  ["-O2", "-DTLB_STATIC"], ["-O1", "-DTLB_NO_SSE2"], ["-O2", "-DTLB_NO_AVX2"],
                  ["-O0", "-DTLB_NO_AVX2"], ["-O2", "-DTLB_USE_AVX2=0"]]
        if has_avx2():
            # the AVX2 loops at every call, and with the compiler targeting AVX2
            builds += [["-O2", "-DTLB_USE_AVX2=1"], ["-O0", "-DTLB_USE_AVX2=1"], ["-O3", "-mavx2"]]
        outputs = {}
        with tempfile.TemporaryDirectory() as scratch:
            for flags in builds:
                program = os.path.join(scratch, "check")
                compile_c(CHECK, program, *flags)
                result = subprocess.run([program] + LIBRARIES, capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                outputs[" ".join(flags)] = result.stdout
        self.assertRegex(outputs["-O0"], r"hash [0-9a-f]{8}")
        self.assertEqual(len(set(outputs.values())), 1, outputs)

    def test_compiles_as_cpp_without_old_casts(self):
        # games build it as C++ with warnings of their own
        with tempfile.TemporaryDirectory() as scratch:
            source = os.path.join(scratch, "reader.cpp")
            with open(source, "w") as out:
                out.write('#define TLB_IMPLEMENTATION\n#include "reader/tlb.h"\n')
            for flags in (["-O2"], ["-O0", "-DTLB_NO_AVX2"], ["-O2", "-DTLB_NO_SSE2"]):
                command = ["c++", "-std=c++11", "-Wall", "-Wextra", "-pedantic", "-Wold-style-cast", "-Werror",
                           "-I" + SOURCE, "-c", "-o", os.path.join(scratch, "reader.o"), source] + flags
                result = subprocess.run(command, capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, " ".join(command) + "\n" + result.stderr)

    def test_compiles_for_webassembly(self):
        compiler = wasm_compiler()
        if compiler is None:
            self.skipTest("no clang for wasm32-wasi with its C library here")
        with tempfile.TemporaryDirectory() as scratch:
            source = os.path.join(scratch, "reader.c")
            with open(source, "w") as out:
                out.write('#define TLB_IMPLEMENTATION\n#include "reader/tlb.h"\n')
            for flags in (["-O2"], ["-O0", "-DTLB_STATIC"]):
                compile_c(source, os.path.join(scratch, "reader.o"), *flags, link=False, compiler=compiler)


if __name__ == "__main__":
    unittest.main()
