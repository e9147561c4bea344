#!/usr/bin/env bash
# psnr.sh - how close each photo made 1600 pixels on its long side comes to a
# Lanczos-3 resize of its full decode (djpeg, then ImageMagick's Lanczos, a
# third implementation beside ours and vips'), in dB: ours (djpeg at the
# eighths the converter picks, then its resize, before any encoding) beside
# `vipsthumbnail --size 1600` written losslessly. With a command-line tool
# that has --long-edge, also both written as JPEG at quality 100.
#
# Usage: bash bench/psnr.sh [PHOTO_DIR] [LONG_EDGE]
#   PHOTO_DIR  JPEG photos (default samples/); LONG_EDGE default 1600
# Target: ours >= vipsthumbnail's for every photo.
# Needs: libjpeg-turbo-progs, imagemagick, libvips-tools.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
ROOT=$(pwd)
SRC=$(readlink -f "${1:-samples}") L=${2:-1600}
build_release . korvane-resize resize_ppm ||
  { echo "psnr.sh: cannot build the resize" >&2; exit 2; }
CLI=$ROOT/build/native-release/cli/korvane-resize
RESIZE=$ROOT/build/native-release/bench/resize_ppm
HAVE_LONG_EDGE=0
"$CLI" --help 2>&1 | grep -q -- --long-edge && HAVE_LONG_EDGE=1
T=$(mktemp -d); trap 'rm -rf "$T"' EXIT

psnr() { compare -metric PSNR "$1" "$2" null: 2>&1 | awk '{ printf "%.2f", $1 }' || true; }

printf '%-44s %11s %3s %9s %9s' photo size M/8 ours vips
((HAVE_LONG_EDGE)) && printf ' %9s %9s' 'ours q100' 'vips q100'
echo
for f in "$SRC"/*.jpg; do
  read -r w h < <(identify -format '%w %h\n' "$f")
  long=$((w > h ? w : h)) short=$((w > h ? h : w))
  edge=$((L < long ? L : long))
  ts=$(((short * edge * 2 + long) / (2 * long)))
  if ((w >= h)); then tw=$edge th=$ts; else tw=$ts th=$edge; fi
  m=$("$RESIZE" --eighths "$long" "$edge")
  djpeg -pnm "$f" > "$T/full.pnm"
  convert "$T/full.pnm" -filter Lanczos -resize "${tw}x${th}!" "$T/ref.pnm"
  djpeg -pnm -scale "$m/8" "$f" > "$T/scaled.pnm"
  "$RESIZE" "$T/scaled.pnm" "$T/ours.pnm" "$tw" "$th"
  vipsthumbnail "$f" --size "${tw}x${th}" -o "$T/vips.png"
  printf '%-44s %11s %3s %9s %9s' "$(basename "$f")" "${tw}x$th" "$m" "$(psnr "$T/ours.pnm" "$T/ref.pnm")" \
    "$(psnr "$T/vips.png" "$T/ref.pnm")"
  if ((HAVE_LONG_EDGE)); then
    mkdir -p "$T/o"; rm -rf "$T"/o/*
    "$CLI" --folder "$T/o" --reset --no-open --long-edge "$L" --quality 100 "$f" >/dev/null 2>&1
    vipsthumbnail "$f" --size "${tw}x${th}" -o "$T/vips.jpg[Q=100]"
    printf ' %9s %9s' "$(psnr "$(find "$T/o" -name '*.jpg' | head -n 1)" "$T/ref.pnm")" "$(psnr "$T/vips.jpg" "$T/ref.pnm")"
  fi
  echo
done
