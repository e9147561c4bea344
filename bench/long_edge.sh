#!/usr/bin/env bash
# long_edge.sh - one batch of the photos x COPIES made 1600 pixels on the long
# side, quality 90, on every core: the command-line tool (--long-edge) against
# `vipsthumbnail --size 1600` run on every core over the same files (one
# process a file under xargs -P, the form of our jobs), and against the
# in-process limit at the same size (bench/batch_limit L1600: the scaled
# decode, the same resize call, the encode). Beside them, the same batch at
# 1/2. Interleaved, one warm-up round, medians of RUNS runs.
#
# Usage: bash bench/long_edge.sh [PHOTO_DIR] [RUNS] [COPIES]
#   PHOTO_DIR  JPEG photos (default samples/), each used COPIES times (default 4)
#   RUNS       counted runs per command (default 5)
# Target: ours at long edge 1600 / vipsthumbnail --size 1600 <= 0.6.
# Needs: libvips-tools (scripts/setup.sh installs it).
set -uo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
ROOT=$(pwd)
SRC=$(readlink -f "${1:-samples}") RUNS=${2:-5} COPIES=${3:-4}
L=1600 Q=90
CORES=$(nproc)
JOBS=$((CORES > 16 ? 16 : CORES))

build_release . korvane-resize batch_limit ||
  { echo "long_edge.sh: cannot build the command-line tool" >&2; exit 2; }
CLI=$ROOT/build/native-release/cli/korvane-resize
LIMIT=$ROOT/build/native-release/bench/batch_limit
command -v vipsthumbnail >/dev/null || { echo "long_edge.sh: vipsthumbnail is missing (libvips-tools)" >&2; exit 2; }
HAVE_LONG_EDGE=0
"$CLI" --help 2>&1 | grep -q -- --long-edge && HAVE_LONG_EDGE=1

T=$(mktemp -d); trap 'rm -rf "$T"' EXIT
copy_photos "$SRC" "$COPIES" "$T/in"
N=${#F[@]}
((N > 0)) || { echo "long_edge.sh: no .jpg in $SRC" >&2; exit 2; }

declare -A cmd dir
order=()
add() { order+=("$1"); cmd[$1]=$2; dir[$1]=$3; }
ours() { echo "'$CLI' --folder $T/o --reset --no-open $1 --quality $Q --jobs $JOBS ${F[*]@Q} >/dev/null 2>&1"; }
((HAVE_LONG_EDGE)) && add "ours long edge $L" "$(ours "--long-edge $L")" o
add "ours 1/2" "$(ours "--scale 1/2")" o
add "limit long edge $L" "'$LIMIT' L$L $Q $JOBS $T/l ${F[*]@Q}" l
add "limit 1/2" "'$LIMIT' 2 $Q $JOBS $T/l ${F[*]@Q}" l
add "vipsthumbnail $L" "printf '%s\0' ${F[*]@Q} | xargs -0 -P $CORES -I{} vipsthumbnail {} --size $L -o '$T/v/%s.jpg[Q=$Q]'" v

echo "load before: $(uptime)"
declare -A wall
for ((r = 0; r <= RUNS; r++)); do   # round 0 warms the caches and is not counted
  for k in "${order[@]}"; do
    rm -rf "$T"/{o,l,v}; mkdir -p "$T"/{o,l,v}
    read -r ms _ < <(time_command "${cmd[$k]}" "$T/rss")
    ((r > 0)) && wall[$k]+="$ms "
    made=$(find "$T/${dir[$k]}" -name '*.jpg' | wc -l)
    ((made == N)) || { echo "long_edge.sh: $k made $made of $N files" >&2; exit 1; }
  done
done
echo "load after:  $(uptime)"

m() { tr ' ' '\n' <<<"${wall[$1]}" | grep . | med; }
vips=$(m "vipsthumbnail $L")
echo
echo "batch of $N photos, long edge $L or 1/2, q$Q, $CORES cores, median of $RUNS, interleaved"
printf '%-24s %9s %16s\n' command 'wall ms' 'x vipsthumbnail'
for k in "${order[@]}"; do
  w=$(m "$k")
  printf '%-24s %9.0f %16.2f\n' "$k" "$w" "$(awk -v a="$w" -v b="$vips" 'BEGIN { print a / b }')"
done
if ((HAVE_LONG_EDGE)); then
  awk -v a="$(m "ours long edge $L")" -v b="$vips" -v l="$(m "limit long edge $L")" 'BEGIN {
    printf "\nours / vipsthumbnail at long edge %d: %.2f (target <= 0.6) %s\n", '$L', a / b, a / b <= 0.6 ? "OK" : "MISSED"
    printf "ours / the limit at long edge %d: %.3f\n", '$L', a / l }'
else
  echo
  echo "(this command-line tool has no --long-edge yet: the limit's line stands for the long-edge batch)"
  awk -v l="$(m "limit long edge $L")" -v b="$vips" 'BEGIN {
    printf "the limit / vipsthumbnail at long edge %d: %.2f\n", '$L', l / b }'
fi
