#!/usr/bin/env python3
"""Fails when an #include climbs a layer or closes a cycle between folders.

The layer table (scripts/layers.txt, which the build reads too) names every
folder of the code with the folders it may include directly; a folder not
named, or an include that is not listed, is an error. The table itself must
form no cycle. Usage: check_layers.py [--graph] [--table FILE] [ROOT]
(--graph prints the folder graph as the includes show it)."""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
KINDS = ("os", "os-part", "core", "front")
# The kinds that are libraries of their own, which a core library may link.
LIBRARIES = ("os", "core")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_table(path):
    """{folder: (kind, [folders it may include])} in the table's order, and
    the errors of its lines."""
    table, errors = {}, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if len(words) < 2 or words[1] not in KINDS:
                errors.append(f"layer table line {number}: want FOLDER KIND [USES...], KIND one of {', '.join(KINDS)}")
                continue
            table[words[0]] = (words[1], words[2:])
    return table, errors


def reachable(layers, folder):
    seen, todo = set(), [folder]
    while todo:
        for lower in layers.get(todo.pop(), []):
            if lower not in seen:
                seen.add(lower)
                todo.append(lower)
    return seen


def folder_graph(root, layers):
    edges = {}
    for folder in layers:
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".cpp")):
                continue
            text = open(os.path.join(path, name), encoding="utf-8", errors="replace").read()
            for target in INCLUDE.findall(text):
                lower = os.path.dirname(target)
                if lower and lower != folder:
                    edges.setdefault(folder, {}).setdefault(lower, []).append(f"{folder}/{name}")
    # Folders of the code that the table does not know.
    unknown = []
    for top in sorted(os.listdir(root)):
        if top in ("build", "tests", "bench", "scripts", "cmake", "resources", "samples", "release") or top.startswith("."):
            continue
        full = os.path.join(root, top)
        if not os.path.isdir(full):
            continue
        for d, _, files in os.walk(full):
            rel = os.path.relpath(d, root)
            if any(f.endswith((".h", ".cpp")) for f in files) and rel not in layers:
                unknown.append(rel)
    return edges, unknown


def main():
    args = sys.argv[1:]
    graph = "--graph" in args
    table_path = os.path.join(HERE, "layers.txt")
    if "--table" in args:
        at = args.index("--table")
        table_path = args[at + 1]
        del args[at:at + 2]
    args = [a for a in args if a != "--graph"]
    root = args[0] if args else os.path.join(HERE, "..")
    table, errors = read_table(table_path)
    layers = {folder: uses for folder, (_, uses) in table.items()}
    # The table itself: known folders, libraries linking only libraries, and
    # no folder reaching itself through the others.
    for folder, (kind, uses) in table.items():
        for lower in uses:
            if lower not in table:
                errors.append(f"layer table: {folder} uses unknown folder {lower}")
            elif kind == "core" and table[lower][0] not in LIBRARIES:
                errors.append(f"layer table: {folder} is a library and cannot link {lower} ({table[lower][0]})")
        if folder in reachable(layers, folder):
            errors.append(f"layer table: {folder} reaches itself")
    edges, unknown = folder_graph(root, layers)
    for rel in unknown:
        errors.append(f"{rel}: folder has no place in the layer table (scripts/layers.txt)")
    for folder, targets in sorted(edges.items()):
        allowed = set(layers.get(folder, []))
        for lower, files in sorted(targets.items()):
            if lower not in allowed:
                errors.append(f"{folder} -> {lower}: not a lower layer ({', '.join(sorted(set(files)))})")
    if graph:
        for folder, targets in sorted(edges.items()):
            print(f"{folder} -> {' '.join(sorted(targets))}")
    for e in errors:
        print("layers:", e)
    print(f"layers: {len(edges)} folders with includes of other folders, {len(errors)} errors")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
