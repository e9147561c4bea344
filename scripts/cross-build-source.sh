#!/usr/bin/env bash
# Cross-builds one of Debian's source packages for i686 Windows and installs it
# under PREFIX. The source is fetched once into CACHE_DIR/src and unpacked
# with Debian's patches applied (its security fixes live there, not in the
# upstream archive): CACHE_DIR/src/PACKAGE-VERSION, whose licence texts go into
# the release. It is built with the package's own build system:
#   CMake with cmake/mingw32.cmake, or, with --meson or --configure first
#   among the options, meson with a cross file naming the same compilers or
#   the package's configure script (then only src/ and include/ are built);
#   --cmake-lists FILE first instead builds with CMake from FILE, copied into
#   the source as its CMakeLists.txt (for a package whose own build system
#   needs tools the build machine lacks).
# The compilers and flags are mingw32.cmake's for all three; CFLAGS and
# CXXFLAGS from the environment are added. The callers check their own cache
# first. The source is unpacked only when its folder is missing: a changed
# CACHE_DIR/src/PACKAGE-VERSION is what the next build (PREFIX removed) uses.
# Usage: cross-build-source.sh CACHE_DIR PREFIX PACKAGE VERSION DEBIAN_VERSION
#          [--meson|--configure|--cmake-lists FILE] [OPTION...]
set -euo pipefail
CACHE=$(realpath -m "${1:?cache folder}")
PREFIX=${2:?install prefix}
PACKAGE=${3:?source package}
VERSION=${4:?version in the source folder name}
DEBVERSION=${5:?Debian package version}
shift 5
SYSTEM=cmake
LISTS=
case ${1:-} in
  --meson|--configure) SYSTEM=${1#--}; shift ;;
  --cmake-lists) LISTS=$(realpath "${2:?CMakeLists.txt to use}"); shift 2 ;;
esac
HERE=$(cd "$(dirname "$0")/.." && pwd)
SRC=$PACKAGE-$VERSION
BUILD=build-$PACKAGE
DSC=${PACKAGE}_${DEBVERSION#*:}.dsc

mkdir -p "$CACHE/src"
cd "$CACHE/src"
if [ ! -d "$SRC" ]; then
  if [ ! -f "$DSC" ]; then
    apt-get source --download-only "$PACKAGE=$DEBVERSION" >/dev/null 2>&1 ||
      { echo "cross-build-source: cannot fetch $PACKAGE $DEBVERSION source (run scripts/setup.sh)" >&2; exit 1; }
  fi
  rm -rf "$SRC.part"
  dpkg-source -x "$DSC" "$SRC.part" >"$BUILD.unpack.log" 2>&1 ||
    { cat "$BUILD.unpack.log" >&2; exit 1; }
  # Every patch the series names must be applied, or the build would quietly
  # lack a fix.
  if [ -f "$SRC.part/debian/patches/series" ]; then
    while read -r patch _; do
      grep -qxF "$patch" "$SRC.part/.pc/applied-patches" 2>/dev/null ||
        { echo "cross-build-source: $PACKAGE patch $patch not applied" >&2; exit 1; }
    done < <(grep -v '^[[:space:]]*\(#\|$\)' "$SRC.part/debian/patches/series")
  fi
  mv "$SRC.part" "$SRC"
fi

FLAGS="-msse2 -mfpmath=sse"  # as mingw32.cmake
HOST=i686-w64-mingw32
# pkg-config sees the target's packages only: a native one found by an
# optional check would bring the build machine's headers in.
export PKG_CONFIG_LIBDIR=/usr/$HOST/lib/pkgconfig PKG_CONFIG_PATH=
rm -rf "$BUILD"
log=$CACHE/src/$BUILD.log
case $SYSTEM in
  cmake)
    [ -z "$LISTS" ] || cp "$LISTS" "$SRC/CMakeLists.txt"
    cmake -S "$SRC" -B "$BUILD" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$HERE/cmake/mingw32.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" "$@" >"$log" 2>&1 ||
      { cat "$log" >&2; exit 1; }
    build() { cmake --build "$BUILD" && cmake --install "$BUILD"; } ;;
  meson)
    mkdir -p "$BUILD"
    cat > "$BUILD.cross" <<CROSS
[binaries]
c = '$HOST-gcc-posix'
cpp = '$HOST-g++-posix'
ar = '$HOST-ar'
strip = '$HOST-strip'
windres = '$HOST-windres'

[properties]
needs_exe_wrapper = true

[host_machine]
system = 'windows'
cpu_family = 'x86'
cpu = 'i686'
endian = 'little'
CROSS
    CFLAGS="$FLAGS ${CFLAGS:-}" meson setup "$BUILD" "$SRC" --cross-file "$BUILD.cross" \
      --buildtype=release --default-library=static --prefix="$PREFIX" --libdir=lib "$@" >"$log" 2>&1 ||
      { cat "$log" >&2; exit 1; }
    build() { meson compile -C "$BUILD" && meson install -C "$BUILD"; } ;;
  configure)
    mkdir -p "$BUILD"
    (cd "$BUILD" && "../$SRC/configure" --host=$HOST --prefix="$PREFIX" \
      --disable-shared --enable-static CC=$HOST-gcc-posix CFLAGS="-O2 $FLAGS ${CFLAGS:-}" "$@") >"$log" 2>&1 ||
      { cat "$log" >&2; exit 1; }
    build() { make -C "$BUILD/src" -j"$(nproc)" install && make -C "$BUILD/include" install; } ;;
  *) echo "cross-build-source: unknown build system $SYSTEM" >&2; exit 2 ;;
esac
build >>"$log" 2>&1 || { tail -40 "$log" >&2; exit 1; }
