#!/usr/bin/env python3
"""The layer check on small trees made here: a clean one passes; an include
that climbs or closes a cycle, a folder the table does not know, a table
that loops or links a library to a front end, each fails and names itself."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers.py")


def run(files, table=None):
    """The check on a tree of `files`, with the real table or `table`."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        extra = []
        if table is not None:
            extra = ["--table", os.path.join(root, "layers.txt")]
            with open(extra[1], "w") as f:
                f.write(table)
        done = subprocess.run([sys.executable, CHECK, *extra, root], capture_output=True, text=True)
        return done.returncode, done.stdout


clean = {
    "settings/s.h": "#pragma once\n",
    "image/i.h": '#include "settings/s.h"\n#include "platform/p.h"\n',
    "effects/e.cpp": '#include "image/i.h"\n#include "effects/e.h"\n',
    "platform/p.h": "#pragma once\n",
}
# The real table's lower half, for the tables that go wrong.
lower = "platform os\nsettings core\nimage core settings platform\neffects core image settings\n"
cases = [
    ("a clean tree", clean, 0, []),
    ("an effect that includes the pipeline", {**clean, "effects/blur.cpp": '#include "pipeline/rotate.h"\n'}, 1,
     ["effects -> pipeline", "effects/blur.cpp"]),
    ("an effect that reaches the OS layer", {**clean, "effects/x.cpp": '  #  include "platform/p.h"\n'}, 1,
     ["effects -> platform"]),
    ("the vector layer reaching up into the effects", {**clean, "effects/simd/v.h": '#include "effects/e.h"\n'}, 1,
     ["effects/simd -> effects", "effects/simd/v.h"]),
    ("a dialog that includes the main window", {**clean, "dialogs/d.cpp": '#include "app/main_window.h"\n'}, 1,
     ["dialogs -> app"]),
    ("a folder with no place in the table", {**clean, "gadgets/g.cpp": '#include "settings/s.h"\n'}, 1,
     ["gadgets: folder has no place"]),
    ("the history that includes the batch using it", {**clean, "history/h.cpp": '#include "batch/b.h"\n'}, 1,
     ["history -> batch"]),
    ("a table that loops", clean, 1, ["layer table: settings reaches itself", "layer table: effects reaches itself"],
     lower.replace("settings core", "settings core effects")),
    ("a library that links a front end", clean, 1, ["image is a library and cannot link cli (front)"],
     lower.replace("settings platform", "settings platform cli") + "cli front settings\n"),
    ("a line without its kind", clean, 1, ["layer table line 1: want FOLDER KIND"], "platform\n" + lower[12:]),
]
failures = 0
for name, files, want_status, want_texts, *table in cases:
    status, out = run(files, *table)
    ok = status == want_status and all(t in out for t in want_texts)
    print(("ok   " if ok else "FAIL ") + name + ("" if ok else f": exit {status}\n{out}"))
    failures += not ok
print(f"{len(cases) - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
