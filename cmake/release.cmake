# The portable release: build/win32/KorvaneResize-<version>-win32.zip and the
# program's source beside it, KorvaneResize-<version>-source.tar.gz, made by
# `cmake --build --preset win32 --target release`. The program writes its
# outputs and history beside itself, so the release is a folder to unpack
# anywhere writable, not an installer.
set(KORVANE_RELEASE_ZIP ${CMAKE_BINARY_DIR}/KorvaneResize-${PROJECT_VERSION}-win32.zip)

# What the program links as Debian ships it for this target: their source
# packages and versions for the list of libraries, their copyright files for
# the licences.
foreach(_pkg ZLIB:libz-mingw-w64-dev MINGW:mingw-w64-i686-dev GCC:gcc-mingw-w64-i686-posix-runtime)
  string(REPLACE ":" ";" _pkg "${_pkg}")
  list(GET _pkg 0 _var)
  list(GET _pkg 1 _name)
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package} \${source:Version}" ${_name}
    OUTPUT_VARIABLE KORVANE_${_var}_DEBIAN_SOURCE RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${_name} is not installed (run scripts/setup.sh)")
  endif()
  set(KORVANE_${_var}_COPYRIGHT /usr/share/doc/${_name}/copyright)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/release/libraries.txt.in ${CMAKE_BINARY_DIR}/libraries.txt @ONLY)

# licenses/NAME.txt in the archive: the files given for NAME, one after the
# other. Each library's come from its unpacked source (Debian's copyright file
# names every holder).
set(_licences
  KorvaneResize=${CMAKE_SOURCE_DIR}/LICENSE
  libraries=${CMAKE_BINARY_DIR}/libraries.txt
  libjpeg-turbo=${KORVANE_JPEG_SOURCE_DIR}/LICENSE.md
  libjpeg-turbo-README.ijg=${KORVANE_JPEG_SOURCE_DIR}/README.ijg
  libpng=${KORVANE_PNG_SOURCE_DIR}/LICENSE libpng=${KORVANE_PNG_SOURCE_DIR}/debian/copyright
  zlib=${KORVANE_ZLIB_COPYRIGHT}
  libwebp=${KORVANE_WEBP_SOURCE_DIR}/COPYING libwebp=${KORVANE_WEBP_SOURCE_DIR}/PATENTS
  libwebp=${KORVANE_WEBP_SOURCE_DIR}/debian/copyright
  libheif=${KORVANE_HEIF_SOURCE_DIR}/COPYING libheif=${KORVANE_HEIF_SOURCE_DIR}/debian/copyright
  libde265=${KORVANE_DE265_SOURCE_DIR}/COPYING libde265=${KORVANE_DE265_SOURCE_DIR}/debian/copyright
  dav1d=${KORVANE_DAV1D_SOURCE_DIR}/COPYING dav1d=${KORVANE_DAV1D_SOURCE_DIR}/doc/PATENTS
  dav1d=${KORVANE_DAV1D_SOURCE_DIR}/debian/copyright
  lcms2=${KORVANE_LCMS2_SOURCE_DIR}/COPYING lcms2=${KORVANE_LCMS2_SOURCE_DIR}/debian/copyright
  zimg=${KORVANE_ZIMG_SOURCE_DIR}/COPYING zimg=${KORVANE_ZIMG_SOURCE_DIR}/debian/copyright
  mingw-w64-runtime=${KORVANE_MINGW_COPYRIGHT}
  gcc-runtime=${KORVANE_GCC_COPYRIGHT})
list(TRANSFORM _licences REPLACE "^[^=]*=" "" OUTPUT_VARIABLE _licence_files)

set(_release_inputs
  ${CMAKE_SOURCE_DIR}/release/usage.txt
  ${CMAKE_SOURCE_DIR}/release/sample-photo-notice.txt
  ${CMAKE_SOURCE_DIR}/samples/copyright.lomiri-wallpapers)
add_custom_command(OUTPUT ${KORVANE_RELEASE_ZIP}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/make_release.py ${KORVANE_RELEASE_ZIP}
    ${PROJECT_VERSION} $<TARGET_FILE:KorvaneResize> $<TARGET_FILE:korvane-resize> ${KORVANE_MANUAL}
    ${_release_inputs} ${_licences}
  DEPENDS KorvaneResize korvane-resize ${KORVANE_MANUAL} ${_release_inputs} ${_licence_files}
    ${CMAKE_SOURCE_DIR}/scripts/make_release.py
  VERBATIM)
# The program's own source, published beside the archive as its list of
# libraries says: the committed tree of this checkout (what a release is
# built from), made anew each time.
set(KORVANE_SOURCE_ARCHIVE ${CMAKE_BINARY_DIR}/KorvaneResize-${PROJECT_VERSION}-source.tar.gz)
find_package(Git REQUIRED)
add_custom_target(source_archive
  COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} archive --format=tar.gz
    --prefix=KorvaneResize-${PROJECT_VERSION}-source/ -o ${KORVANE_SOURCE_ARCHIVE} HEAD
  BYPRODUCTS ${KORVANE_SOURCE_ARCHIVE}
  VERBATIM)
add_custom_target(release DEPENDS ${KORVANE_RELEASE_ZIP})
add_dependencies(release source_archive)
