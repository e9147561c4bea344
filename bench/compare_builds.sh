#!/usr/bin/env bash
# compare_builds.sh - the working tree's speed against git revision REV.
# Builds the native-release benchmarks and command-line tool of both, then
# runs, in turns (the order swapped every round, so that drift hits both
# alike), effects_bench and two batches of the sample photos x COPIES through
# the command-line tool on every core: at 1/2, and at 1/1 with a few effects
# and a quarter turn. Prints per effect and per batch the median of REV, the
# median of the tree and tree/REV, flagging every ratio over 1.03.
#
# Usage: bash bench/compare_builds.sh REV [ROUNDS]
#   REV     a git revision; its tree and build are kept in build/compare/COMMIT/,
#           so a second call for the same commit does not build it again
#   ROUNDS  rounds (default 5), each one effects_bench run and one of each
#           batch per build, after one uncounted round of the batches
# BENCH_ARGS adds arguments to both effects_bench runs (a quick try:
# BENCH_ARGS='--benchmark_filter=Blur --benchmark_min_time=0.05'); COPIES
# (default 4) sets the copies of each photo. The runs' JSON stays in
# build/compare/runs/. Run it on an otherwise idle machine.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
ROOT=$(pwd)
REV=${1:?usage: bash bench/compare_builds.sh REV [ROUNDS]}
ROUNDS=${2:-5} COPIES=${COPIES:-4}
read -r -a extra <<<"${BENCH_ARGS:-}"
CORES=$(nproc)
JOBS=$((CORES > 16 ? 16 : CORES))
commit=$(git rev-parse --verify --quiet "$REV^{commit}") ||
  { echo "compare_builds.sh: $REV names no commit" >&2; exit 2; }

# REV's tree is an export of the commit, not a git worktree: nothing is added
# to the repository's own records, and deleting the folder is the clean-up.
BASE=$ROOT/build/compare/$commit
if [ ! -f "$BASE/built" ]; then
  echo "=== building $REV ($commit) in $BASE" >&2
  rm -rf "$BASE" && mkdir -p "$BASE/src"
  git archive "$commit" | tar -x -C "$BASE/src"
  build_release "$BASE/src" effects_bench korvane-resize
  touch "$BASE/built"
fi
echo "=== building the working tree" >&2
build_release "$ROOT" effects_bench korvane-resize

declare -A bin=([rev]=$BASE/src/build/native-release [tree]=$ROOT/build/native-release)
runs=$ROOT/build/compare/runs
rm -rf "$runs" && mkdir -p "$runs"
T=$(mktemp -d); trap 'rm -rf "$T"' EXIT
copy_photos samples "$COPIES" "$T/in"
N=${#F[@]}

batches=("batch 1/2" "batch 1/1, effects")
declare -A options=(
  ["batch 1/2"]="--scale 1/2 --quality 90"
  ["batch 1/1, effects"]="--scale 1/1 --quality 90 --color sepia2 --contrast auto --blur light \
--vignette white,frame,thick --effect outline-shadow --rotate cw")

# One batch through one build's tool, into an empty program folder of its
# own; sets ms and cpu (wall and processor ms).
batch() {
  local who=$1 name=$2 folder=$T/out-$1 made
  rm -rf "$folder" && mkdir -p "$folder"
  read -r ms _ cpu < <(time_command "'${bin[$who]}/cli/korvane-resize' --folder '$folder' --reset --no-open \
${options[$name]} --jobs $JOBS ${F[*]@Q} >/dev/null 2>&1" "$T/time")
  made=$(find "$folder" -name '*.jpg' | wc -l)
  ((made == N)) || { echo "compare_builds.sh: $who made $made of $N files ($name)" >&2; exit 1; }
}

# The two builds must do the same work: their photos, byte for byte.
same_photos() {
  local a b differ=0
  for a in "$T"/out-rev/*/*.jpg; do
    b=$(find "$T/out-tree" -name "$(basename "$a")" | head -n 1)
    cmp -s "$a" "$b" || differ=$((differ + 1))
  done
  ((differ == 0)) || echo "compare_builds.sh: $1: $differ of $N photos differ between the builds" >&2
}

# A round's batch times, in effects_bench's JSON shape, added to its run.
add_batches() {
  python3 - "$@" <<'EOF'
import json, sys
path, entries = sys.argv[1], sys.argv[2:]
with open(path, encoding="utf-8") as f:
    run = json.load(f)
for name, wall, cpu in zip(entries[::3], entries[1::3], entries[2::3]):
    run["benchmarks"].append({"name": name, "run_type": "iteration", "real_time": float(wall),
                              "cpu_time": float(cpu), "time_unit": "ms"})
with open(path, "w", encoding="utf-8") as f:
    json.dump(run, f)
EOF
}

echo "load before: $(uptime)" >&2
for name in "${batches[@]}"; do  # warms the caches; not counted
  batch rev "$name"
  batch tree "$name"
  same_photos "$name"
done
files=()
for ((k = 1; k <= ROUNDS; ++k)); do
  echo "=== round $k of $ROUNDS ($(cut -d' ' -f1-3 /proc/loadavg) load)" >&2
  order=(rev tree)
  ((k % 2)) || order=(tree rev)
  for who in "${order[@]}"; do
    "${bin[$who]}/bench/effects_bench" "${EFFECTS_ARGS[@]}" "${extra[@]}" 2>/dev/null >"$runs/$who$k.json"
    check_run "$runs/$who$k.json"
  done
  timed_rev=() timed_tree=()
  for name in "${batches[@]}"; do
    for who in "${order[@]}"; do
      batch "$who" "$name"
      if [ "$who" = rev ]; then timed_rev+=("$name" "$ms" "$cpu"); else timed_tree+=("$name" "$ms" "$cpu"); fi
    done
  done
  add_batches "$runs/rev$k.json" "${timed_rev[@]}"
  add_batches "$runs/tree$k.json" "${timed_tree[@]}"
  files+=("$runs/rev$k.json" "$runs/tree$k.json")
done
echo "load after:  $(uptime)" >&2

echo "=== $N photos, $JOBS jobs; medians of $ROUNDS rounds, interleaved"
python3 bench/effects_table.py --compare --builds "$REV" tree "${files[@]}"
