#!/usr/bin/env python3
"""Reads effects_bench's JSON (stdin, or the files named) and prints each
effect's median time as a fraction of decoding the same photograph at 1/1 in
the same run, next to its target; with several runs, the medians of them all.

With --compare NATIVE.json BUILD32.json [NATIVE.json BUILD32.json ...] (runs of
the native and the 32-bit Windows build, made in turns), prints per effect the
median time of each build over all runs, their ratio, and the lowest and highest
ratio of a single pair of runs, by wall-clock and by processor time."""
import json
import sys

COLOR_MODES = {1: "saturation boost 1", 2: "saturation boost 2", 3: "saturation boost 3",
               4: "saturation boost 4", 5: "fade 1", 6: "fade 2", 7: "fade 3", 8: "fade 4",
               9: "natural sepia", 10: "blue sepia", 11: "sepia 1", 12: "sepia 2", 13: "sepia 3",
               14: "mono colour", 15: "negative"}
BLURS = {1: "soft focus", 2: "super soft focus (box)", 3: "blur 3x3", 4: "blur 5x5", 5: "blur 7x7"}
UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def describe(name):
    """(label, target fraction of decode, or None for absolute targets)"""
    base, _, arg = name.partition("/")
    arg = int(arg.split("_")[0]) if arg and arg.split("_")[0].isdigit() else None
    if base == "BM_ColorMode":
        return COLOR_MODES.get(arg, f"mode {arg}"), 0.5 if arg <= 4 else 0.1
    if base == "BM_Contrast":
        return f"contrast mode {arg}", 0.2
    if base == "BM_Blur":
        return BLURS.get(arg, f"blur {arg}"), 0.5
    if base == "BM_Vignette":
        return f"vignette shape {arg // 3} thickness {arg % 3}", 0.1
    if base == "BM_OutlineShadow":
        return "outline + shadow" + (" (shadow after blur)" if arg == 1 else ""), 1.0
    return None, None


def median(values):
    values = sorted(values)
    middle = len(values) // 2
    return values[middle] if len(values) % 2 else (values[middle - 1] + values[middle]) / 2


def medians_of(run, clock="real_time"):
    """{benchmark name: median ms} of one effects_bench JSON run."""
    times = {}
    for r in run["benchmarks"]:
        if r.get("run_type") == "aggregate" and r.get("aggregate_name") != "median":
            continue
        name = r.get("run_name", r["name"])
        times.setdefault(name, []).append(r[clock] * UNIT_MS[r["time_unit"]])
    return {k: median(v) for k, v in times.items()}


def print_table(runs):
    medians = medians_of({"benchmarks": [b for run in runs for b in run["benchmarks"]]})
    decode = medians.get("BM_Decode1to1")
    if not decode:
        sys.exit("no decode time in the run")
    print(f"decode at 1/1: {decode:.1f} ms")
    print(f"{'effect':40} {'ms':>8} {'fraction':>9} {'target':>7}")
    missed = 0
    for name, ms in medians.items():
        label, target = describe(name)
        if label is None:
            if name.startswith("BM_PreviewChain220"):
                print(f"{'preview chain 220x220':40} {ms:8.3f} {'':>9} {'<= 2 ms':>7} {'ok' if ms <= 2 else 'MISSED'}")
                missed += ms > 2
            continue
        fraction = ms / decode
        ok = fraction <= target
        missed += not ok
        print(f"{label:40} {ms:8.1f} {fraction:9.3f} {target:7.2f} {'ok' if ok else 'MISSED'}")
    print(f"{missed} missed")


def load(paths):
    runs = []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            runs.append(json.load(f))
    return runs


def print_comparison(paths, limit=1.3):
    if len(paths) < 2 or len(paths) % 2:
        sys.exit("--compare takes pairs of runs: NATIVE.json BUILD32.json ...")
    runs = load(paths)
    pairs = len(runs) // 2
    for clock, title in (("real_time", "wall-clock"), ("cpu_time", "processor time")):
        native = [medians_of(runs[2 * k], clock) for k in range(pairs)]
        build32 = [medians_of(runs[2 * k + 1], clock) for k in range(pairs)]
        print(f"32-bit build under Wine against the native build, {title}, {pairs} pairs of runs")
        print(f"{'effect':40} {'native ms':>9} {'32-bit ms':>9} {'ratio':>6} {'lowest':>6} {'highest':>7}")
        over = 0
        for name in native[0]:
            label, _ = describe(name)
            if name == "BM_Decode1to1":
                label = "decode at 1/1 (libjpeg-turbo)"
            elif name.startswith("BM_PreviewChain220"):
                label = "preview chain 220x220"
            elif label is None:
                continue
            if not all(name in n for n in native) or not all(name in b for b in build32):
                continue
            n = median([x[name] for x in native])
            w = median([x[name] for x in build32])
            each = sorted(build32[k][name] / native[k][name] for k in range(pairs))
            ratio = w / n
            flag = ""
            if describe(name)[0] is not None and ratio > limit:
                flag = f" over {limit}"
                over += 1
            print(f"{label:40} {n:9.2f} {w:9.2f} {ratio:6.2f} {each[0]:6.2f} {each[-1]:7.2f}{flag}")
        print(f"{over} effects over {limit} x native\n")


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--compare":
        print_comparison(sys.argv[2:])
    elif len(sys.argv) > 1:
        print_table(load(sys.argv[1:]))
    else:
        print_table([json.load(sys.stdin)])


if __name__ == "__main__":
    main()
