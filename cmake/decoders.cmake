# The decoders for the formats besides JPEG, and the colour library that
# writes a profile for a picture whose colours are given as numbers:
#   korvane_png   libpng (with zlib)
#   korvane_webp  libwebp's decoder and its demuxer (the first frame of an
#                 animation, the EXIF and ICC chunks)
#   korvane_heif  libheif with libde265 (HEIC) and dav1d (AVIF)
#   korvane_lcms2 Little CMS
#   korvane_zimg  zimg, the resize after the DCT scaling (its vector paths
#                 chosen at run time, also in the 32-bit build)
# Natively, Debian 12's -dev packages. For Windows, the same versions
# cross-built statically from Debian's source packages (patched) into the
# build tree, decoders only, without tools or plugin loading.
#
# The one place each version is written: the Debian source package's. The
# security suite's sources of libpng1.6 (+deb12u6), libde265 (+deb12u4) and
# libheif (+deb12u3) cannot be fetched here, so those three are the newest
# the main suite has; the native side checks the upstream version.
set(KORVANE_PNG_DEBIAN_VERSION 1.6.39-2+deb12u5)
set(KORVANE_WEBP_DEBIAN_VERSION 1.2.4-0.2+deb12u1)
set(KORVANE_DE265_DEBIAN_VERSION 1.0.11-1+deb12u2)
set(KORVANE_DAV1D_DEBIAN_VERSION 1.0.0-2+deb12u1)
set(KORVANE_HEIF_DEBIAN_VERSION 1.15.1-1+deb12u1)
set(KORVANE_LCMS2_DEBIAN_VERSION 2.14-2+deb12u1)
set(KORVANE_ZIMG_DEBIAN_VERSION 3.0.4+ds1-1)

foreach(_lib png webp heif lcms2 zimg)
  add_library(korvane_${_lib} INTERFACE)
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/crossbuild.cmake)
if(WIN32)
  set(_mingw /usr/i686-w64-mingw32)

  # zlib is Debian's own static build for this target (libz-mingw-w64-dev).
  korvane_cross_build(KORVANE_PNG libpng1.6 ${KORVANE_PNG_DEBIAN_VERSION}
    LIBS libpng16.a
    OPTIONS -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
            -DZLIB_INCLUDE_DIR=${_mingw}/include -DZLIB_LIBRARY=${_mingw}/lib/libz.a)
  target_include_directories(korvane_png INTERFACE "${KORVANE_PNG_PREFIX}/include")
  target_link_libraries(korvane_png INTERFACE ${KORVANE_PNG_LIBRARIES} ${_mingw}/lib/libz.a)

  korvane_cross_build(KORVANE_WEBP libwebp ${KORVANE_WEBP_DEBIAN_VERSION}
    LIBS libwebpdemux.a libwebpdecoder.a
    OPTIONS -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF
            -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF
            -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_BUILD_WEBPMUX=OFF
            -DWEBP_BUILD_EXTRAS=OFF)
  target_include_directories(korvane_webp INTERFACE "${KORVANE_WEBP_PREFIX}/include")
  target_link_libraries(korvane_webp INTERFACE ${KORVANE_WEBP_LIBRARIES})

  # libde265's DECODER and ENCODER switch its programs, not the library.
  korvane_cross_build(KORVANE_DE265 libde265 ${KORVANE_DE265_DEBIAN_VERSION}
    LIBS libde265.a
    OPTIONS -DBUILD_SHARED_LIBS=OFF -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF)
  # Without logging, dav1d keeps quiet about the 64-megapixel frame cap of
  # 32-bit builds.
  korvane_cross_build(KORVANE_DAV1D dav1d ${KORVANE_DAV1D_DEBIAN_VERSION}
    LIBS libdav1d.a
    OPTIONS --meson -Denable_tools=false -Denable_examples=false -Denable_tests=false
            -Denable_docs=false -Dlogging=false)
  korvane_cross_build(KORVANE_HEIF libheif ${KORVANE_HEIF_DEBIAN_VERSION}
    LIBS libheif.a
    OPTIONS -DBUILD_SHARED_LIBS=OFF -DENABLE_PLUGIN_LOADING=OFF -DWITH_EXAMPLES=OFF
            -DWITH_LIBDE265=ON -DWITH_LIBDE265_PLUGIN=OFF
            -DLIBDE265_INCLUDE_DIR=${KORVANE_DE265_PREFIX}/include -DLIBDE265_LIBRARY=${KORVANE_DE265_LIBRARIES}
            -DWITH_DAV1D=ON -DWITH_DAV1D_PLUGIN=OFF
            -DDAV1D_INCLUDE_DIR=${KORVANE_DAV1D_PREFIX}/include -DDAV1D_LIBRARY=${KORVANE_DAV1D_LIBRARIES}
            -DWITH_X265=OFF -DWITH_AOM_DECODER=OFF -DWITH_AOM_ENCODER=OFF -DWITH_RAV1E=OFF -DWITH_SvtEnc=OFF
    ENV "CFLAGS=-DLIBDE265_STATIC_BUILD" "CXXFLAGS=-DLIBDE265_STATIC_BUILD")
  target_include_directories(korvane_heif INTERFACE "${KORVANE_HEIF_PREFIX}/include")
  target_compile_definitions(korvane_heif INTERFACE LIBHEIF_STATIC_BUILD LIBDE265_STATIC_BUILD)
  target_link_libraries(korvane_heif INTERFACE
    ${KORVANE_HEIF_LIBRARIES} ${KORVANE_DE265_LIBRARIES} ${KORVANE_DAV1D_LIBRARIES})

  korvane_cross_build(KORVANE_LCMS2 lcms2 ${KORVANE_LCMS2_DEBIAN_VERSION}
    LIBS liblcms2.a
    OPTIONS --configure --without-jpeg --without-tiff --without-zlib)
  target_include_directories(korvane_lcms2 INTERFACE "${KORVANE_LCMS2_PREFIX}/include")
  target_link_libraries(korvane_lcms2 INTERFACE ${KORVANE_LCMS2_LIBRARIES})

  # zimg is built with autotools, which this machine lacks: its library is
  # built from its own source lists by cmake/zimg/CMakeLists.txt instead.
  korvane_cross_build(KORVANE_ZIMG zimg ${KORVANE_ZIMG_DEBIAN_VERSION}
    LIBS libzimg.a
    OPTIONS --cmake-lists ${CMAKE_CURRENT_LIST_DIR}/zimg/CMakeLists.txt)
  target_include_directories(korvane_zimg INTERFACE "${KORVANE_ZIMG_PREFIX}/include")
  target_link_libraries(korvane_zimg INTERFACE ${KORVANE_ZIMG_LIBRARIES})
else()
  find_package(PkgConfig REQUIRED)
  foreach(_lib PNG WEBP HEIF LCMS2 ZIMG)
    korvane_upstream_version(_${_lib}_VERSION ${KORVANE_${_lib}_DEBIAN_VERSION})
  endforeach()
  pkg_check_modules(KORVANE_PNG_PC REQUIRED IMPORTED_TARGET libpng=${_PNG_VERSION})
  pkg_check_modules(KORVANE_WEBP_PC REQUIRED IMPORTED_TARGET
    libwebp=${_WEBP_VERSION} libwebpdemux=${_WEBP_VERSION})
  pkg_check_modules(KORVANE_HEIF_PC REQUIRED IMPORTED_TARGET libheif=${_HEIF_VERSION})
  pkg_check_modules(KORVANE_LCMS2_PC REQUIRED IMPORTED_TARGET lcms2=${_LCMS2_VERSION})
  # Debian's "+ds1" marks its repacked source; the library's version is 3.0.4.
  string(REGEX REPLACE "\\+ds[0-9]+$" "" _ZIMG_VERSION "${_ZIMG_VERSION}")
  pkg_check_modules(KORVANE_ZIMG_PC REQUIRED IMPORTED_TARGET zimg=${_ZIMG_VERSION})
  target_link_libraries(korvane_png INTERFACE PkgConfig::KORVANE_PNG_PC)
  target_link_libraries(korvane_webp INTERFACE PkgConfig::KORVANE_WEBP_PC)
  target_link_libraries(korvane_heif INTERFACE PkgConfig::KORVANE_HEIF_PC)
  target_link_libraries(korvane_lcms2 INTERFACE PkgConfig::KORVANE_LCMS2_PC)
  target_link_libraries(korvane_zimg INTERFACE PkgConfig::KORVANE_ZIMG_PC)
endif()
# Its header declares parameters `register`, which C++17 no longer allows.
target_compile_definitions(korvane_lcms2 INTERFACE CMS_NO_REGISTER_KEYWORD=1)
