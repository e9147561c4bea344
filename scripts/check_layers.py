#!/usr/bin/env python3
"""Fails when an #include climbs a layer or closes a cycle between folders.

Every folder of the code is named below with the folders it may include
directly; a folder not named, or an include that is not listed, is an error.
The table itself must form no cycle. Usage: check_layers.py [--graph] [ROOT]
(--graph prints the folder graph as the includes show it)."""
import os
import re
import sys

# Lowest first. Each folder may include itself and the folders it lists; a
# use that only comes along through a lower folder's header is not a licence.
# platform is the OS layer with the text and path helpers; the effects reach
# no OS call; win32 holds the scoped owners the Windows shell shares.
LAYERS = {
    "platform": [],
    "platform/posix": ["platform"],
    "platform/win32": ["platform"],
    "settings": [],
    "image": ["settings", "platform"],
    "effects/simd": [],
    "effects": ["effects/simd", "image", "settings"],
    "pipeline": ["effects", "image", "settings", "platform"],
    "preview": ["effects", "image", "settings"],
    "history": ["settings", "platform"],
    "batch": ["pipeline", "history", "settings", "platform"],
    "cli": ["batch", "history", "effects/simd", "settings", "platform"],
    "win32": [],
    "dialogs": ["win32", "effects", "settings", "platform"],
    "batch/win32": ["win32", "batch", "settings", "platform"],
    "app": ["dialogs", "batch/win32", "win32", "batch", "history", "preview", "pipeline",
            "effects", "image", "settings", "platform"],
}
CODE_DIRS = [d for d in LAYERS]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def reachable(folder):
    seen, todo = set(), [folder]
    while todo:
        for lower in LAYERS[todo.pop()]:
            if lower not in seen:
                seen.add(lower)
                todo.append(lower)
    return seen


def folder_graph(root):
    edges = {}
    for folder in CODE_DIRS:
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
            if any(f.endswith((".h", ".cpp")) for f in files) and rel not in LAYERS:
                unknown.append(rel)
    return edges, unknown


def main():
    args = [a for a in sys.argv[1:] if a != "--graph"]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    errors = []
    # The table itself: no folder reaches itself through the others.
    for folder in LAYERS:
        for lower in LAYERS[folder]:
            if lower not in LAYERS:
                errors.append(f"layer table: {folder} uses unknown folder {lower}")
        if folder in reachable(folder):
            errors.append(f"layer table: {folder} reaches itself")
    edges, unknown = folder_graph(root)
    for rel in unknown:
        errors.append(f"{rel}: folder has no place in the layer table (scripts/check_layers.py)")
    for folder, targets in sorted(edges.items()):
        allowed = set(LAYERS.get(folder, []))
        for lower, files in sorted(targets.items()):
            if lower not in allowed:
                errors.append(f"{folder} -> {lower}: not a lower layer ({', '.join(sorted(set(files)))})")
    if "--graph" in sys.argv:
        for folder, targets in sorted(edges.items()):
            print(f"{folder} -> {' '.join(sorted(targets))}")
    for e in errors:
        print("layers:", e)
    print(f"layers: {len(edges)} folders with includes of other folders, {len(errors)} errors")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
