#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, as root.
# Idempotent: every step checks first and does nothing when already done.
set -euo pipefail

need_root() { [ "$(id -u)" = 0 ] || { echo "setup.sh: run as root" >&2; exit 2; }; }

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ca-certificates python3 time
  g++-mingw-w64-i686 mingw-w64-tools nasm
  meson libz-mingw-w64-dev  # the Windows decoders: dav1d's build, zlib for libpng
  libjpeg62-turbo-dev libjpeg-turbo-progs
  libpng-dev libwebp-dev libheif-dev liblcms2-dev  # the decoders besides JPEG, natively
  libzimg-dev  # the resize after the DCT scaling, natively
  libheif-examples libavif-bin webp  # their encoders, which make the test pictures
  googletest libbenchmark-dev clang
  wine wine32 fonts-wine xvfb xauth x11-apps imagemagick fonts-noto-cjk fonts-ipafont-gothic
  colord-data
  libvips-tools  # bench/batch.sh: a peer doing the same batch
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  need_root
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The deb-src entry that lets us fetch the pinned libraries' sources for the
# Windows build, from the main suite and the security suite (whose patched
# versions the native -dev packages are); the URIs and key come from the
# machine's own sources file. An entry from before the security suite gets it.
SRC_LIST=/etc/apt/sources.list.d/korvane-deb-src.sources
if ! grep -q bookworm-security "$SRC_LIST" 2>/dev/null; then
  need_root
  own=/etc/apt/sources.list.d/debian.sources
  suite_field() {  # the URIs: or Signed-By: value of the stanza listing suite $1
    awk -v suite="$1" -v field="$2" 'BEGIN { RS = ""; FS = "\n" }
      { hit = 0; for (i = 1; i <= NF; i++) if ($i ~ "^Suites:" && (" " $i " ") ~ (" " suite " ")) hit = 1
        if (hit) { for (i = 1; i <= NF; i++) if ($i ~ ("^" field ":")) { sub("^" field ": *", "", $i); print $i; exit } } }' "$own"
  }
  stanza() {
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
      "$(suite_field "$1" URIs)" "$1" "$(suite_field "$1" Signed-By)"
  }
  {
    stanza bookworm
    echo
    if [ -n "$(suite_field bookworm-security URIs)" ]; then
      stanza bookworm-security
    else
      echo "# no bookworm-security in $own"
    fi
  } > "$SRC_LIST"
  apt-get update -qq
fi
