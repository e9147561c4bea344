# korvane_jpeg: Debian's libjpeg-turbo natively; for Windows the same version
# cross-built from Debian's source package into the build tree (cached).
add_library(korvane_jpeg INTERFACE)

# The one place the pinned version is written: Debian 12's own, so that both
# sides decode bit-identically.
set(KORVANE_JPEG_DEBIAN_VERSION 1:2.1.5-2)

include(${CMAKE_CURRENT_LIST_DIR}/crossbuild.cmake)
if(WIN32)
  korvane_cross_build(KORVANE_JPEG libjpeg-turbo ${KORVANE_JPEG_DEBIAN_VERSION}
    LIBS libjpeg.a
    OPTIONS -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF
            -DWITH_JPEG8=OFF -DWITH_ARITH_DEC=ON -DWITH_ARITH_ENC=ON -DREQUIRE_SIMD=ON)
  target_include_directories(korvane_jpeg INTERFACE "${KORVANE_JPEG_PREFIX}/include")
  target_link_libraries(korvane_jpeg INTERFACE ${KORVANE_JPEG_LIBRARIES})
else()
  find_package(JPEG REQUIRED)
  target_link_libraries(korvane_jpeg INTERFACE JPEG::JPEG)
endif()
