#!/usr/bin/env python3
"""The layer check on small trees made here: a clean one passes; an include
that climbs, a folder the table does not know, each fails and names itself."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers.py")


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


clean = {
    "settings/s.h": "#pragma once\n",
    "image/i.h": '#include "settings/s.h"\n#include "platform/p.h"\n',
    "effects/e.cpp": '#include "image/i.h"\n#include "effects/e.h"\n',
    "platform/p.h": "#pragma once\n",
}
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
]
failures = 0
for name, files, want_status, want_texts in cases:
    status, out = run(files)
    ok = status == want_status and all(t in out for t in want_texts)
    print(("ok   " if ok else "FAIL ") + name + ("" if ok else f": exit {status}\n{out}"))
    failures += not ok
print(f"{len(cases) - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
