#!/usr/bin/env bash
# Cross-builds Google Benchmark (Debian's source package, the version the
# native benchmarks link) for i686 Windows, into a cache in the build tree, so
# that the effects' benchmark runs as the program people run is built.
# Usage: build-benchmark-win32.sh CACHE_DIR   (prints nothing when cached)
set -euo pipefail
VERSION=1.7.1
DEBVERSION=1.7.1-1
CACHE=$(realpath -m "${1:?cache folder}")
PREFIX=$CACHE/benchmark-$VERSION-win32

[ -f "$PREFIX/lib/libbenchmark.a" ] && [ -d "$PREFIX/lib/cmake/benchmark" ] && exit 0

bash "$(dirname "$0")/../scripts/cross-build-source.sh" "$CACHE" "$PREFIX" benchmark "$VERSION" "$DEBVERSION" \
  -DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
  -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF -DBENCHMARK_ENABLE_INSTALL=ON \
  -DBENCHMARK_INSTALL_DOCS=OFF -DGIT_VERSION="$VERSION"  # Debian's patch stops it asking git
echo "benchmark $VERSION for win32 built into $PREFIX"
