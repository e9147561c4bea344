#!/usr/bin/env bash
# Cross-builds the pinned libjpeg-turbo (Debian's source package, the same
# version as the native side) for i686 Windows, into a cache in the build tree.
# Usage: build-libjpeg-win32.sh CACHE_DIR VERSION DEBIAN_VERSION   (prints
# nothing when cached); cmake/jpeg.cmake holds the version and calls it.
set -euo pipefail
CACHE=$(realpath -m "${1:?cache folder}")
VERSION=${2:?upstream version}
DEBVERSION=${3:?Debian package version}
PREFIX=$CACHE/libjpeg-turbo-$VERSION-win32

[ -f "$PREFIX/lib/libjpeg.a" ] && [ -f "$PREFIX/include/jpeglib.h" ] && exit 0

bash "$(dirname "$0")/cross-build-source.sh" "$CACHE" "$PREFIX" libjpeg-turbo "$VERSION" "$DEBVERSION" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
  -DWITH_JPEG8=OFF -DWITH_ARITH_DEC=ON -DWITH_ARITH_ENC=ON -DREQUIRE_SIMD=ON
# The install puts a few programs there too; only the library and headers matter.
rm -rf "$PREFIX/bin" "$PREFIX/share"
echo "libjpeg-turbo $VERSION for win32 built into $PREFIX"
