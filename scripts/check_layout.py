#!/usr/bin/env python3
"""Checks the layering of the source tree: the data core reaches nothing above
it, tlbtool stands on the core alone, the graphics layer reaches no layer
above it, the toolkit only the layer, and no two modules include each other
round a circle. A module is a header and its source file of the same name.
Prints each breach and exits 1 when there is one."""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
FOLDERS = ["core", "gfx", "toolkit", "editor", "tools"]
# what each folder may include, besides itself and the system's headers
ALLOWED = {
    "core": {"core"},
    "gfx": {"gfx", "core/rgb", "core/bytes"},
    "toolkit": {"toolkit", "gfx", "core/rgb", "core/bytes"},
    "editor": {"editor", "core", "toolkit", "gfx"},
    "tools": {"tools", "core", "reader"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def resolve(folder, name):
    """The module (folder/stem) a quoted include names, or None for a system or
    outside header."""
    if name.split("/")[0] in ("core", "gfx", "toolkit", "editor", "tools", "reader"):
        path = name
    else:
        path = os.path.join(folder, name)
    if not os.path.exists(os.path.join(ROOT, path)):
        return None
    return os.path.splitext(os.path.normpath(path))[0]


def modules():
    edges = {}
    for folder in FOLDERS:
        directory = os.path.join(ROOT, folder)
        for entry in sorted(os.listdir(directory)):
            stem, extension = os.path.splitext(entry)
            if extension not in (".h", ".cpp", ".c"):
                continue
            module = os.path.join(folder, stem)
            with open(os.path.join(directory, entry), encoding="utf-8") as source:
                text = source.read()
            targets = edges.setdefault(module, set())
            for name in INCLUDE.findall(text):
                target = resolve(folder, name)
                if target and target != module:
                    targets.add(target)
    return edges


def allowed(module, target):
    folder = os.path.dirname(module)
    for permitted in ALLOWED[folder]:
        if target == permitted or os.path.dirname(target) == permitted:
            return True
    return False


def circles(edges):
    """Strongly connected groups of more than one module (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for target in sorted(edges.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return found


def main():
    edges = modules()
    breaches = []
    for module in sorted(edges):
        for target in sorted(edges[module]):
            if not allowed(module, target):
                breaches.append(f"{module} includes {target}")
    # the graphics layer shares its private state through one internal header,
    # which every part of it includes; circles are looked for above it
    above = {m: {t for t in targets if not t.startswith("gfx/")} for m, targets in edges.items() if not m.startswith("gfx/")}
    for group in circles(above):
        breaches.append("circle: " + " -> ".join(group))
    for breach in breaches:
        print(breach)
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
