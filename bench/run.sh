#!/usr/bin/env bash
# Builds the release tree and runs the benchmarks: the converter against the
# in-process decode+encode limit (ratios and peak memory), then, when the peer
# script is given (PEERS=path/to/peers.sh) and its tools are installed, the
# peer tools doing the same work on the same photo for comparison.
#
# --wine: the effects' table of the program people run instead: effects_bench
# cross-built for 32-bit Windows (build/win32-release) and run under Wine.
# --compare [ROUNDS]: both effects' tables in turns, ROUNDS pairs of runs (3 by
# default, the order swapped every round so that drift hits both alike), then
# each effect's 32-bit time against the native one (the runs are kept in
# build/effects-compare/).
# Usage: bash bench/run.sh [PHOTO] | --wine | --compare [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh

build_native() { build_release .; }

build_wine() {
  cmake --preset win32-release >/dev/null
  cmake --build --preset win32-release >/dev/null
}

effects_native() { ./build/native-release/bench/effects_bench "${EFFECTS_ARGS[@]}" 2>/dev/null; }

# A console program needs no display, but Wine's desktop in the prefix does.
# The benchmark has a prefix of its own: the test suites end every program in
# theirs when they finish.
effects_wine() {
  KORVANE_WINEPREFIX=$(pwd)/build/wineprefix-bench xvfb-run -a -s "-screen 0 1024x768x24" \
    scripts/wine-run.sh build/win32-release/bench/effects_bench.exe "${EFFECTS_ARGS[@]}" 2>/dev/null | tr -d '\r'
}

case "${1:-}" in
  --wine)
    build_wine
    echo "=== effects on the 20-megapixel photo, 32-bit Windows build under Wine, as fractions of its decode"
    effects_wine | python3 bench/effects_table.py
    exit 0
    ;;
  --compare)
    rounds=${2:-3}
    build_native
    build_wine
    runs=build/effects-compare  # the runs' JSON stays there
    rm -rf "$runs" && mkdir -p "$runs"
    files=()
    for ((k = 1; k <= rounds; ++k)); do
      echo "=== round $k of $rounds ($(cut -d' ' -f1-3 /proc/loadavg) load)" >&2
      if ((k % 2)); then
        effects_native >"$runs/native$k.json"
        effects_wine >"$runs/wine$k.json"
      else
        effects_wine >"$runs/wine$k.json"
        effects_native >"$runs/native$k.json"
      fi
      check_run "$runs/native$k.json"
      check_run "$runs/wine$k.json"
      files+=("$runs/native$k.json" "$runs/wine$k.json")
    done
    echo "=== effects, native build, as fractions of its decode (medians of all rounds)"
    python3 bench/effects_table.py "$runs"/native*.json
    echo "=== effects, 32-bit Windows build under Wine, as fractions of its decode (medians of all rounds)"
    python3 bench/effects_table.py "$runs"/wine*.json
    echo "=== the 32-bit build's cost per effect against the native build's"
    python3 bench/effects_table.py --compare "${files[@]}"
    exit 0
    ;;
esac

PHOTO=${1:-samples/Kleiber_by_Lukas_Baubkus.jpg}
PEERS=${PEERS:-$(pwd)/../shared/bench/peers.sh}
build_native
echo "=== converter vs in-process limit"
# A HEIC and a PNG of bench/formats.sh's inputs convert too, once it has made them.
formats=()
for f in build/bench-formats/heic/photo_0.heic build/bench-formats/png/photo_0.png; do
  [ -f "$f" ] && formats+=("--${f##*.}=$f")
done
./build/native-release/bench/pipeline_bench --benchmark_color=false "${formats[@]}" "$PHOTO"
echo "=== effects on the 20-megapixel photo, as fractions of its decode in the same run"
effects_native | python3 bench/effects_table.py
for b in build/native-release/bench/*_bench; do
  case "$(basename "$b")" in pipeline_bench | effects_bench) continue ;; esac
  echo "=== $(basename "$b")"
  "$b" --benchmark_color=false
done
if [ -n "${PEERS:-}" ] && [ -x "$PEERS" ]; then
  for s in 1 2 8; do
    echo "=== peers at 1/$s (whole processes)"
    "$PEERS" -n 5 -s "$s" "$PHOTO" || true
  done
fi
