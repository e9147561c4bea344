#!/usr/bin/env bash
# formats.sh - the other formats' batches at 1/2, quality 90, on every core:
# the command-line tool (--jobs = cores) against vipsthumbnail over the same
# files at the same size (libheif and libpng underneath it too), interleaved,
# for 8 phone-size HEICs and for 8 PNGs 2560 pixels wide. Medians of RUNS runs
# after one warm-up round, as ratios against the target (ours <= 0.8 x).
#
# Usage: bash bench/formats.sh [RUNS]
#   RUNS  counted runs per command (default 5)
#
# The inputs are made from the sample photos on first use and kept in
# build/bench-formats/ (never committed): 8 HEICs of 4032 x 3024 written as
# phones write them, a grid of 8 x 6 HEVC tiles of 512 x 512 (every tile
# encoded by heif-enc, put together by bench/heic_grid.py; a few minutes),
# and 8 PNGs of 2560 x 1920.
#
# vipsthumbnail runs twice: one process a file, `xargs -P cores` (the form of
# our jobs: a file to each core), and one process over all files with its own
# threads on every core. The ratio is taken against each.
#
# The machine's load is printed before and after (uptime): on a shared
# machine only the ratios of one run mean anything, and only roughly; the
# ratios by processor time (user + system, every process of the command)
# say what each costs whatever else runs.
# Needs: heif-enc, ImageMagick's convert, python3, time, libvips-tools.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
. bench/common.sh
ROOT=$(pwd)
RUNS=${1:-5}
Q=90
CORES=$(nproc)
JOBS=$((CORES > 16 ? 16 : CORES))
IN=$ROOT/build/bench-formats
command -v vipsthumbnail >/dev/null || { echo "formats.sh: needs vipsthumbnail (libvips-tools)" >&2; exit 2; }

build_release . korvane-resize || { echo "formats.sh: cannot build the command-line tool" >&2; exit 2; }
CLI=$ROOT/build/native-release/cli/korvane-resize

# The eight inputs of each format: the three samples in turn, each time cut
# from another side of the photo (and mirrored every other time) so that no
# two files are alike. The grey sample becomes RGB: phones write colour.
mapfile -t SAMPLES < <(find "$ROOT/samples" -maxdepth 1 -name '*.jpg' | sort)
GRAVITY=(center west east north south northwest southeast center)
make_inputs() {
  local i src tiles flop
  mkdir -p "$IN/heic" "$IN/png"
  for ((i = 0; i < 8; i++)); do
    src=${SAMPLES[i % ${#SAMPLES[@]}]}
    flop=()
    ((i % 2)) && flop=(-flop)
    [ -f "$IN/png/photo_$i.png" ] ||
      convert "$src" -strip -type TrueColor "${flop[@]}" -resize 2560x1920^ -gravity "${GRAVITY[i]}" -extent 2560x1920 \
        "$IN/png/photo_$i.png" || return 1
    [ -f "$IN/heic/photo_$i.heic" ] && continue
    tiles=$(mktemp -d)
    # 4032 x 3024 padded to 8 x 6 whole tiles; the grid crops the padding.
    convert "$src" -strip -type TrueColor "${flop[@]}" -resize 4032x3024^ -gravity "${GRAVITY[i]}" -extent 4032x3024 \
      -background black -gravity northwest -extent 4096x3072 -crop 512x512 +repage \
      -define png:compression-level=1 "$tiles/t_%02d.png" &&
      heif-enc -q 50 "$tiles"/t_*.png -o "$tiles/tiles.heic" >/dev/null &&
      python3 bench/heic_grid.py "$tiles/tiles.heic" 8 6 4032 3024 "$IN/heic/photo_$i.heic"
    local rc=$?
    rm -rf "$tiles"
    ((rc == 0)) || return 1
  done
}
make_inputs || { echo "formats.sh: cannot make the inputs in $IN" >&2; exit 2; }

T=$(mktemp -d); trap 'rm -rf "$T"' EXIT
declare -A cmd
order=()
add() { order+=("$1"); cmd[$1]=$2; }
# FORMAT, the output size vipsthumbnail is asked for (ours: 1/2 of the source).
for format_size in "heic 2016x1512" "png 1280x960"; do
  read -r fmt size <<<"$format_size"
  mapfile -t F < <(find "$IN/$fmt" -maxdepth 1 -type f | sort)
  add "$fmt ours --jobs $JOBS" \
    "'$CLI' --folder $T/o --reset --no-open --scale 1/2 --quality $Q --jobs $JOBS ${F[*]@Q} >/dev/null 2>&1"
  add "$fmt vipsthumbnail xargs -P $CORES" \
    "printf '%s\0' ${F[*]@Q} | xargs -0 -n 1 -P $CORES vipsthumbnail --size $size -o '$T/v/%s.jpg[Q=$Q]'"
  add "$fmt vipsthumbnail, one process" "vipsthumbnail --size $size -o '$T/v/%s.jpg[Q=$Q]' ${F[*]@Q}"
done

measure() {
  rm -rf "$T"/{o,v}; mkdir -p "$T"/{o,v}
  time_command "$1" "$T/rss"
}

echo "load before: $(uptime)"
declare -A wall rss cpu
for ((r = 0; r <= RUNS; r++)); do   # round 0 warms the caches and is not counted
  for k in "${order[@]}"; do
    read -r ms kib pms < <(measure "${cmd[$k]}")
    if ((r > 0)); then wall[$k]+="$ms "; rss[$k]+="$kib "; cpu[$k]+="$pms "; fi
    # Every command must have made every file, ours at the size asked of the peer.
    dir=$T/v; [[ $k == *ours* ]] && dir=$T/o
    made=$(find "$dir" -name '*.jpg' | wc -l)
    ((made == 8)) || { echo "formats.sh: $k made $made of 8 files" >&2; exit 1; }
    if ((r == 0)); then
      want=${k%% *}; want=$([[ $want == heic ]] && echo 2016x1512 || echo 1280x960)
      got=$(identify -format '%wx%h' "$(find "$dir" -name '*.jpg' | head -n 1)")
      [[ $got == "$want" ]] || { echo "formats.sh: $k wrote $got, not $want" >&2; exit 1; }
    fi
  done
done
echo "load after:  $(uptime)"

m() { tr ' ' '\n' <<<"${wall[$1]}" | grep . | med; }
c() { tr ' ' '\n' <<<"${cpu[$1]}" | grep . | med; }
echo
echo "8 files a format, 1/2, q$Q, $CORES cores, median of $RUNS, interleaved"
printf '%-34s %9s %9s %12s\n' command 'wall ms' 'cpu ms' 'peak RSS MiB'
for k in "${order[@]}"; do
  peak=$(tr ' ' '\n' <<<"${rss[$k]}" | grep . | sort -n | tail -n 1)
  printf '%-34s %9.0f %9.0f %12.1f\n' "$k" "$(m "$k")" "$(c "$k")" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
done
echo
for fmt in heic png; do
  ours=$(m "$fmt ours --jobs $JOBS")
  for peer in "xargs -P $CORES" "one process"; do
    [[ $peer == one* ]] && key="$fmt vipsthumbnail, one process" || key="$fmt vipsthumbnail $peer"
    awk -v f="$fmt" -v p="$peer" -v a="$ours" -v b="$(m "$key")" -v x="$(c "$fmt ours --jobs $JOBS")" -v y="$(c "$key")" 'BEGIN {
      printf "%-4s ours / vipsthumbnail (%s): %.2f (target <= 0.8) %s; by processor time %.2f\n", f, p, a / b,
             a / b <= 0.8 ? "OK" : "MISSED", x / y }'
  done
done
