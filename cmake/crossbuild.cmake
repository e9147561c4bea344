# Cross-building Debian's source packages for Windows into the deps cache in
# the build tree (scripts/cross-build-source.sh: patched source, static,
# Release). A library built once costs nothing on the next configure.
include_guard(GLOBAL)
set(KORVANE_CROSS_BUILD_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/../scripts/cross-build-source.sh")
if(WIN32)
  set(KORVANE_DEPS_DIR "${CMAKE_BINARY_DIR}/deps" CACHE PATH "Cache for cross-built libraries")
endif()

# The upstream version in a Debian version: no epoch, no Debian revision.
function(korvane_upstream_version var debian_version)
  string(REGEX REPLACE "^[0-9]+:" "" version "${debian_version}")
  string(REGEX REPLACE "-[^-]*$" "" version "${version}")
  set(${var} "${version}" PARENT_SCOPE)
endfunction()

# korvane_cross_build(VAR PACKAGE DEBIAN_VERSION LIBS lib... [OPTIONS opt...] [ENV name=value...])
# Builds PACKAGE at DEBIAN_VERSION unless every one of LIBS is cached and sets
#   VAR_PREFIX      where it is installed (include/, lib/)
#   VAR_SOURCE_DIR  its unpacked, patched source (licence texts)
#   VAR_LIBRARIES   the full paths of LIBS, in the order given (link order)
# OPTIONS go to the package's build system (--meson or --configure first picks
# that one instead of CMake); ENV is set for the build.
function(korvane_cross_build var package debian_version)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "LIBS;OPTIONS;ENV")
  # The folders are named by the whole Debian version (less the epoch), so
  # that a new pin, security fixes included, is fetched and built afresh.
  string(REGEX REPLACE "^[0-9]+:" "" version "${debian_version}")
  set(prefix "${KORVANE_DEPS_DIR}/${package}-${version}-win32")
  set(libs "")
  set(cached TRUE)
  foreach(lib IN LISTS arg_LIBS)
    list(APPEND libs "${prefix}/lib/${lib}")
    if(NOT EXISTS "${prefix}/lib/${lib}")
      set(cached FALSE)
    endif()
  endforeach()
  if(NOT cached)
    message(STATUS "Cross-building ${package} ${debian_version} into ${prefix}")
    string(TIMESTAMP start "%s")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env ${arg_ENV}
              bash "${KORVANE_CROSS_BUILD_SCRIPT}" "${KORVANE_DEPS_DIR}" "${prefix}"
              "${package}" "${version}" "${debian_version}" ${arg_OPTIONS}
      RESULT_VARIABLE rc)
    string(TIMESTAMP end "%s")
    math(EXPR seconds "${end} - ${start}")
    foreach(lib IN LISTS libs)
      if(NOT rc EQUAL 0 OR NOT EXISTS "${lib}")
        message(FATAL_ERROR "${package} cross build failed (${lib})")
      endif()
    endforeach()
    message(STATUS "Cross-built ${package} in ${seconds} s")
  endif()
  set(${var}_PREFIX "${prefix}" PARENT_SCOPE)
  set(${var}_SOURCE_DIR "${KORVANE_DEPS_DIR}/src/${package}-${version}" PARENT_SCOPE)
  set(${var}_LIBRARIES "${libs}" PARENT_SCOPE)
endfunction()
