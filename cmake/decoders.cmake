# The decoders for the formats besides JPEG, and the colour library that
# writes a profile for a picture whose colours are given as numbers:
#   korvane_png   libpng (with zlib)
#   korvane_webp  libwebp's decoder and its demuxer (the first frame of an
#                 animation, the EXIF and ICC chunks)
#   korvane_heif  libheif with libde265 (HEIC) and dav1d (AVIF)
#   korvane_lcms2 Little CMS
# Natively, Debian 12's -dev packages. For Windows, the same versions
# cross-built from Debian's source packages into the build tree: that side
# is still to come, and until then these targets are empty there.
foreach(_lib png webp heif lcms2)
  add_library(korvane_${_lib} INTERFACE)
endforeach()

if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KORVANE_PNG_PC REQUIRED IMPORTED_TARGET libpng)
  pkg_check_modules(KORVANE_WEBP_PC REQUIRED IMPORTED_TARGET libwebp libwebpdemux)
  pkg_check_modules(KORVANE_HEIF_PC REQUIRED IMPORTED_TARGET libheif)
  pkg_check_modules(KORVANE_LCMS2_PC REQUIRED IMPORTED_TARGET lcms2)
  target_link_libraries(korvane_png INTERFACE PkgConfig::KORVANE_PNG_PC)
  target_link_libraries(korvane_webp INTERFACE PkgConfig::KORVANE_WEBP_PC)
  target_link_libraries(korvane_heif INTERFACE PkgConfig::KORVANE_HEIF_PC)
  target_link_libraries(korvane_lcms2 INTERFACE PkgConfig::KORVANE_LCMS2_PC)
endif()
