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
HERE=$(cd "$(dirname "$0")/.." && pwd)

[ -f "$PREFIX/lib/libbenchmark.a" ] && [ -d "$PREFIX/lib/cmake/benchmark" ] && exit 0

mkdir -p "$CACHE/src"
cd "$CACHE/src"
if [ ! -f "benchmark_$VERSION.orig.tar.gz" ]; then
  apt-get source --download-only "benchmark=$DEBVERSION" >/dev/null 2>&1 ||
    { echo "build-benchmark-win32: cannot fetch benchmark $DEBVERSION source (run scripts/setup.sh)" >&2; exit 1; }
fi
rm -rf "benchmark-$VERSION" build-benchmark
tar xzf "benchmark_$VERSION.orig.tar.gz"
cmake -S "benchmark-$VERSION" -B build-benchmark -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$HERE/cmake/mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
  -DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
  -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF -DBENCHMARK_ENABLE_INSTALL=ON \
  -DBENCHMARK_INSTALL_DOCS=OFF >build-benchmark.log 2>&1 ||
  { cat build-benchmark.log >&2; exit 1; }
cmake --build build-benchmark >>build-benchmark.log 2>&1 || { tail -40 build-benchmark.log >&2; exit 1; }
cmake --install build-benchmark >>build-benchmark.log 2>&1
echo "benchmark $VERSION for win32 built into $PREFIX"
