#!/usr/bin/env bash
# batch.sh - one batch of the photos x COPIES at 1/2, quality 90, through the
# command-line tool one file after the other (--jobs 1) and on every core,
# interleaved with peers doing the same work over the same files: djpeg|cjpeg
# one file after the other and on every core (xargs -P), libvips one file
# after the other, ImageMagick's mogrify, and the in-process limit (bench/batch_limit:
# the library's work alone, one file after the other and on every core). Medians of
# RUNS runs, as ratios; then the Windows command-line tool under Wine, --jobs 1
# against every core, when it has been built.
#
# Usage: bash bench/batch.sh [PHOTO_DIR] [RUNS] [COPIES]
#   PHOTO_DIR  JPEG photos (default samples/); each is used COPIES times
#              (default 4) under its own name
#   RUNS       counted runs per command (default 5), after one warm-up round
# KORVANE_WIN32_CLI names another build of the Windows tool to time.
#
# The machine's load is printed before and after (uptime): on a shared
# machine only the ratios of one run mean anything, and only roughly.
# Needs: libjpeg-turbo-progs, time; optional: libvips-tools, imagemagick
# (scripts/setup.sh installs them). Targets on 2 cores: --jobs 1 / all cores
# >= 1.8, and djpeg|cjpeg on every core / ours on every core >= 1.25.
set -uo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
ROOT=$(pwd)
SRC=$(readlink -f "${1:-samples}") RUNS=${2:-5} COPIES=${3:-4}
S=2 Q=90
CORES=$(nproc)
JOBS=$((CORES > 16 ? 16 : CORES))

build_release . korvane-resize batch_limit ||
  { echo "batch.sh: cannot build the command-line tool" >&2; exit 2; }
CLI=$ROOT/build/native-release/cli/korvane-resize
LIMIT=$ROOT/build/native-release/bench/batch_limit
EXE=${KORVANE_WIN32_CLI:-$ROOT/build/win32/cli/korvane-resize.exe}

T=$(mktemp -d); trap 'rm -rf "$T"' EXIT
copy_photos "$SRC" "$COPIES" "$T/in"
N=${#F[@]}
((N > 0)) || { echo "batch.sh: no .jpg in $SRC" >&2; exit 2; }

declare -A cmd
order=()
add() { order+=("$1"); cmd[$1]=$2; }
ours() { echo "'$CLI' --folder $T/o --reset --no-open --scale 1/$S --quality $Q --jobs $1 ${F[*]@Q} >/dev/null 2>&1"; }
add "ours --jobs 1" "$(ours 1)"
add "ours --jobs $JOBS" "$(ours "$JOBS")"
pipe() { echo "printf '%s\0' ${F[*]@Q} | xargs -0 -P $1 -I{} sh -c 'djpeg -scale 1/$S \"\$1\" | cjpeg -quality $Q -baseline > $T/p/\$(basename \"\$1\")' _ {}"; }
# The pipe one file after the other too: its speed-up on every core, in the
# same rounds, is what the machine's other work left to be had.
add "djpeg|cjpeg x1" "$(pipe 1)"
add "djpeg|cjpeg x$CORES" "$(pipe "$CORES")"
add "limit x1" "'$LIMIT' $S $Q 1 $T/l ${F[*]@Q}"
add "limit x$JOBS" "'$LIMIT' $S $Q $JOBS $T/l ${F[*]@Q}"
command -v vips >/dev/null &&
  add "vips, one by one" "for f in ${F[*]@Q}; do vips copy \"\$f[shrink=$S]\" \"$T/v/\$(basename \"\$f\")[Q=$Q,subsample-mode=on]\"; done"
# mogrify takes one size for the whole batch, so it decodes whole and resizes:
# the command as users type it.
[ -x /usr/bin/mogrify ] &&
  add "mogrify" "/usr/bin/mogrify -path $T/m -define jpeg:optimize-coding=false -sampling-factor 2x2 -resize $((100 / S))% -quality $Q ${F[*]@Q}"

# Wall ms, peak RSS (KiB, the largest process) and processor ms of one
# command, into empty output folders.
measure() {
  rm -rf "$T"/{o,p,v,m,l}; mkdir -p "$T"/{o,p,v,m,l}
  time_command "$1" "$T/rss"
}

echo "load before: $(uptime)"
declare -A wall rss
for ((r = 0; r <= RUNS; r++)); do   # round 0 warms the caches and is not counted
  for k in "${order[@]}"; do
    read -r ms kib _ < <(measure "${cmd[$k]}")
    if ((r > 0)); then wall[$k]+="$ms "; rss[$k]+="$kib "; fi
    # Ours must have made every file.
    made=$(find "$T/o" -name '*.jpg' | wc -l)
    [[ $k != ours* ]] || ((made == N)) || { echo "batch.sh: $k made $made of $N files" >&2; exit 1; }
  done
done
echo "load after:  $(uptime)"

m() { tr ' ' '\n' <<<"${wall[$1]}" | grep . | med; }
base=$(m "ours --jobs $JOBS")
echo
echo "batch of $N photos ($(du -sh "$T/in" | cut -f1)), 1/$S, q$Q, $CORES cores, median of $RUNS, interleaved"
printf '%-22s %9s %13s %12s\n' command 'wall ms' 'x ours-all' 'peak RSS MiB'
for k in "${order[@]}"; do
  w=$(m "$k")
  peak=$(tr ' ' '\n' <<<"${rss[$k]}" | grep . | sort -n | tail -n 1)
  printf '%-22s %9.0f %13.2f %12.1f\n' "$k" "$w" "$(awk -v a="$w" -v b="$base" 'BEGIN { print a / b }')" \
    "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
done
one=$(m "ours --jobs 1") pipe=$(m "djpeg|cjpeg x$CORES") pipe1=$(m "djpeg|cjpeg x1")
lim1=$(m "limit x1") limn=$(m "limit x$JOBS")
peak() { tr ' ' '\n' <<<"${rss[$1]}" | grep . | sort -n | tail -n 1; }
awk -v a="$one" -v b="$base" -v p="$pipe" -v c="$CORES" -v j="$JOBS" -v r1="$(peak "ours --jobs 1")" \
    -v rn="$(peak "ours --jobs $JOBS")" -v q="$pipe1" -v l1="$lim1" -v ln="$limn" 'BEGIN {
  printf "\nspeed-up over --jobs 1: %.2f (target on 2 cores: >= 1.8)\n", a / b
  printf "djpeg|cjpeg speed-up from 1 to %d at a time, in the same rounds: %.2f\n", c, q / p
  printf "djpeg|cjpeg on %d cores / ours on every core: %.2f (target: >= 1.25)\n", c, p / b
  printf "ours / the limit: %.3f one file after the other, %.3f on every core\n", a / l1, b / ln
  printf "speed-up of the limit over one file after the other: %.2f\n", l1 / ln
  printf "djpeg|cjpeg on %d cores / the limit on every core: %.2f (the library alone against the pipe)\n", c, p / ln
  printf "peak RSS at --jobs %d: %.1f MiB; %d x the peak at --jobs 1 + 16 MiB: %.1f MiB\n", j, rn / 1024, j,
         (j * r1 + 16384) / 1024 }'

# The Windows tool under Wine: start-up is the same for both, so only the
# difference between them is the batch's.
if [ -f "$EXE" ] && command -v wine >/dev/null; then
  W=$T/w; mkdir -p "$W"
  winecmd() { echo "'$ROOT/scripts/wine-run.sh' '$EXE' --folder '$W' --reset --no-open --scale 1/$S --quality $Q --jobs $1 ${F[*]@Q} >/dev/null 2>&1"; }
  declare -A wwall
  for ((r = 0; r <= RUNS; r++)); do
    for j in 1 "$JOBS"; do
      rm -rf "$W"; mkdir -p "$W"
      read -r ms _ < <(measure "$(winecmd "$j")")
      # A run that failed early would time nothing but the start-up.
      made=$(find "$W" -name '*.jpg' | wc -l)
      if ((made != N)); then
        echo "batch.sh: the Windows tool at --jobs $j made $made of $N files (rebuild it: cmake --build --preset win32)" >&2
        exit 1
      fi
      ((r > 0)) && wwall[$j]+="$ms "
    done
  done
  w1=$(tr ' ' '\n' <<<"${wwall[1]}" | grep . | med) wn=$(tr ' ' '\n' <<<"${wwall[$JOBS]}" | grep . | med)
  echo
  echo "Windows command-line tool under Wine (start-up included), median of $RUNS, interleaved"
  printf '%-22s %9.0f\n%-22s %9.0f\n' "--jobs 1" "$w1" "--jobs $JOBS" "$wn"
  awk -v a="$w1" -v b="$wn" 'BEGIN { printf "speed-up: %.2f\n", a / b }'
  echo "load at the end: $(uptime)"
else
  echo "(the Windows tool is not built: cmake --preset win32 && cmake --build --preset win32)"
fi
