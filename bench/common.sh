# shellcheck shell=bash
# What the benchmark scripts share; sourced by run.sh, batch.sh and
# compare_builds.sh, not run on its own.

# effects_bench: three repetitions a run, as JSON for effects_table.py.
# shellcheck disable=SC2034  # the scripts that source this file use it
EFFECTS_ARGS=(--benchmark_repetitions=3 --benchmark_format=json)

# Configures and builds the native-release preset of the source tree SRC:
# the TARGETs only, or everything when none is named.
build_release() {
  local src=$1
  shift
  (cd "$src" && cmake --preset native-release >/dev/null &&
    cmake --build --preset native-release ${1:+--target "$@"} >/dev/null)
}

# A run cut short leaves JSON that does not parse.
check_run() {
  python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$1" 2>/dev/null ||
    { echo "$(basename "$0"): $1 is not a whole benchmark run" >&2; exit 1; }
}

# Copies every .jpg of SRC COPIES times into DIR, each copy under its own
# name, and lists the copies, sorted, in the array F.
copy_photos() {
  local src=$1 copies=$2 dir=$3 f c
  mkdir -p "$dir"
  for f in "$src"/*.jpg; do
    for ((c = 1; c <= copies; c++)); do cp "$f" "$dir/$(basename "${f%.jpg}")_$c.jpg"; done
  done
  # shellcheck disable=SC2034  # the caller's
  mapfile -t F < <(find "$dir" -maxdepth 1 -type f -name '*.jpg' | sort)
}

# Runs the shell command CMD once and prints its wall ms, its peak RSS (KiB,
# the largest process) and its processor ms (user + system, children
# included, in 10 ms steps). SCRATCH is a file for /usr/bin/time's figures.
time_command() {
  local cmd=$1 scratch=$2 s e kib user sys
  s=$EPOCHREALTIME
  /usr/bin/time -f '%M %U %S' -o "$scratch" bash -c "$cmd"
  e=$EPOCHREALTIME
  # A command that failed has a line before the figures: the last line holds them.
  read -r kib user sys < <(tail -n 1 "$scratch")
  awk -v a="$s" -v b="$e" -v r="$kib" -v u="$user" -v y="$sys" \
    'BEGIN { printf "%.0f %s %.0f\n", (b - a) * 1000, r, (u + y) * 1000 }'
}

# The median of the numbers on stdin, one a line.
med() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
