#!/usr/bin/env bash
# Cross-builds one of Debian's source packages with CMake for i686 Windows
# (cmake/mingw32.cmake) and installs it under PREFIX; the source archive is
# fetched once into CACHE_DIR/src. The callers check their own cache first.
# Usage: cross-build-source.sh CACHE_DIR PREFIX PACKAGE VERSION DEBIAN_VERSION [CMAKE_OPTION...]
set -euo pipefail
CACHE=$(realpath -m "${1:?cache folder}")
PREFIX=${2:?install prefix}
PACKAGE=${3:?source package}
VERSION=${4:?upstream version}
DEBVERSION=${5:?Debian package version}
shift 5
HERE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=build-$PACKAGE

mkdir -p "$CACHE/src"
cd "$CACHE/src"
if [ ! -f "${PACKAGE}_$VERSION.orig.tar.gz" ]; then
  apt-get source --download-only "$PACKAGE=$DEBVERSION" >/dev/null 2>&1 ||
    { echo "cross-build-source: cannot fetch $PACKAGE $DEBVERSION source (run scripts/setup.sh)" >&2; exit 1; }
fi
rm -rf "$PACKAGE-$VERSION" "$BUILD"
tar xzf "${PACKAGE}_$VERSION.orig.tar.gz"
cmake -S "$PACKAGE-$VERSION" -B "$BUILD" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$HERE/cmake/mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" "$@" >"$BUILD.log" 2>&1 ||
  { cat "$BUILD.log" >&2; exit 1; }
cmake --build "$BUILD" >>"$BUILD.log" 2>&1 || { tail -40 "$BUILD.log" >&2; exit 1; }
cmake --install "$BUILD" >>"$BUILD.log" 2>&1
