#!/usr/bin/env bash
# Builds the libFuzzer harnesses in tests/fuzz/ (preset fuzz: clang, ASan, UBSan) and
# runs each for FUZZ_SECONDS (default 60) seconds: the history reader, the
# argument text, the decode path (ProcessImage on any bytes at every
# scale) and the decoders of the other formats alone. Exits non-zero on a finding; the crashing input is left in
# build/fuzz/. The corpora grow in build/fuzz/corpus-*/ from run to run.
# Usage: bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
seconds=${1:-${FUZZ_SECONDS:-60}}
out=build/fuzz
mkdir -p "$out"

# Seeds: a real history file (UTF-16LE) and a command line.
mkdir -p "$out/corpus-history_reader" "$out/corpus-argument_text"
printf '\xef\xbb\xbf2011/03/05 14:32:07\r\nC:\\写真\\\r\n画像数 2/3\r\n縮小率=1/4, カラー=あざやかx1, FF0000, コントラスト=自動調整, ぼかし=なし, 回転・反転=右回り, クオリティ=80\r\nふち:00FF00, まる（外側）, 厚め\r\n---------- 処理が中断されました -----------\r\n\r\nWelcome to Korvane_resize!\r\n2011/03/05 14:30:00\r\nB' \
  | iconv -f UTF-8 -t UTF-16LE > "$out/corpus-history_reader/seed"
printf '"C:\\Tools\\prog.exe" "C:\\p\\a.jpg" word "C:\\p\\b c.jpg" "' \
  | iconv -f UTF-8 -t UTF-16LE > "$out/corpus-argument_text/seed"

# Seeds for the decode path: small JPEGs of every coding the tools make.
seeds=$out/corpus-converter
mkdir -p "$seeds"
python3 -c 'import sys; w,h=40,24; sys.stdout.buffer.write(b"P6 %d %d 255\n" % (w,h) + bytes((x*6+y*3*c)&255 for y in range(h) for x in range(w) for c in range(3)))' > "$out/seed.ppm"
cjpeg -quality 75 "$out/seed.ppm" > "$seeds/baseline.jpg"
cjpeg -progressive "$out/seed.ppm" > "$seeds/progressive.jpg"
cjpeg -arithmetic -sample 1x1 "$out/seed.ppm" > "$seeds/arithmetic.jpg"
cjpeg -restart 1B -sample 2x1 "$out/seed.ppm" > "$seeds/restart.jpg"
cjpeg -grayscale -progressive "$out/seed.ppm" > "$seeds/gray.jpg"
# The other formats from the same picture, whatever the name says: PNG
# plain, grey with alpha, palette with transparency, 16-bit and interlaced;
# WebP lossy, lossless and with alpha.
convert "$out/seed.ppm" "$seeds/plain.png"
convert "$out/seed.ppm" -colorspace Gray -alpha set -channel A -fx 'i/w' "PNG32:$out/ga.png" &&
  convert "$out/ga.png" -define png:color-type=4 "$seeds/gray_alpha.png"
convert "$out/seed.ppm" -colors 16 -transparent black "PNG8:$seeds/palette_trns.png"
convert "$out/seed.ppm" -depth 16 -interlace PNG "PNG48:$seeds/interlaced_16.png"
cwebp -quiet -q 60 "$seeds/plain.png" -o "$seeds/lossy.webp"
cwebp -quiet -lossless "$seeds/plain.png" -o "$seeds/lossless.webp"
cwebp -quiet "$seeds/gray_alpha.png" -o "$seeds/alpha.webp"
# HEIC and AVIF: plain and with alpha, 10-bit, grey, turned and cropped in
# the container, and a grid of four tiles.
heif-enc -q 50 "$seeds/plain.png" -o "$seeds/plain.heic" >/dev/null
heif-enc -q 50 "$seeds/gray_alpha.png" -o "$seeds/alpha.heic" >/dev/null
avif="avifenc -s 10 -j 1"
$avif "$seeds/plain.png" "$seeds/plain.avif" >/dev/null
$avif -d 10 -y 400 "$seeds/interlaced_16.png" "$seeds/grey_10.avif" >/dev/null
$avif --irot 1 --imir 0 --crop 4,2,30,16 "$seeds/plain.png" "$seeds/turned.avif" >/dev/null
convert "$seeds/plain.png" -resize '128x128!' "$out/grid.png"
$avif --grid 2x2 "$out/grid.png" "$seeds/grid.avif" >/dev/null
# Photos with metadata the converter reads: EXIF orientations in both byte
# orders, a colour profile in two chunks, both together.
python3 - "$seeds" <<'PY'
import os, sys
sys.path.insert(0, "tests/corpus")
from hostile_corpus import exif_segment, icc_chunks, with_segments
seeds = sys.argv[1]
base = open(os.path.join(seeds, "baseline.jpg"), "rb").read()
profile = bytes((i * 7) & 255 for i in range(3000))
for name, segs in (("exif_6_big.jpg", [(0xE1, exif_segment(6))]),
                   ("exif_5_little.jpg", [(0xE1, exif_segment(5, big=False, next_ifd=26))]),
                   ("icc_two_chunks.jpg", [(0xE2, c) for c in icc_chunks(profile, 2000)]),
                   ("exif_8_icc.jpg", [(0xE1, exif_segment(8))] + [(0xE2, c) for c in icc_chunks(profile, 4000)])):
    open(os.path.join(seeds, name), "wb").write(with_segments(base, segs))
PY

# The decoders alone start from the converter's PNG, WebP, HEIC and AVIF seeds.
mkdir -p "$out/corpus-picture_decoder"
cp "$seeds"/*.png "$seeds"/*.webp "$seeds"/*.heic "$seeds"/*.avif "$out/corpus-picture_decoder/"

echo "=== harnesses: build (preset fuzz)"
{ cmake --preset fuzz >/dev/null && cmake --build --preset fuzz; } >"$out/build.log" 2>&1 ||
  { tail -50 "$out/build.log"; exit 1; }

status=0
for harness in history_reader argument_text converter picture_decoder; do
  echo "=== $harness: run for ${seconds}s"
  if ! (cd "$out" && "./tests/fuzz/${harness}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
          -max_len=65536 "corpus-$harness" 2>&1 | grep -E '^(Done|stat::|==|SUMMARY)|ERROR|crash-'); then
    status=1
  fi
done
exit $status
