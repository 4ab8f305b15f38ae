# mdbtools' library for the Windows build, made from its release tarball
# without GLib (the library carries its own stand-in for the parts it uses),
# with our iconv on the Windows code-page calls and the book's path taken in
# UTF-8. Debian serves this same release as libmdb3 to the Linux build.
#
# The tarball is taken from NIVARA_MDBTOOLS_TARBALL when given (the project's
# ../shared/windows holds it), otherwise from the release address.
set(NIVARA_MDBTOOLS_URL
  https://github.com/mdbtools/mdbtools/releases/download/v1.0.0/mdbtools-1.0.0.tar.gz)
set(NIVARA_MDBTOOLS_SHA256 5664b04c22ae4e5f20bc78fac1112a6fbf094ad2e83afb60398bc428f43d1eb0)
set(NIVARA_MDBTOOLS_TARBALL "${PROJECT_SOURCE_DIR}/../shared/windows/mdbtools-1.0.0.tar.gz"
  CACHE FILEPATH "mdbtools 1.0.0 release tarball; downloaded from its release address when absent")

if(EXISTS "${NIVARA_MDBTOOLS_TARBALL}")
  set(mdbtools_source "${NIVARA_MDBTOOLS_TARBALL}")
else()
  set(mdbtools_source "${NIVARA_MDBTOOLS_URL}")
endif()
include(FetchContent)
FetchContent_Declare(mdbtools URL "${mdbtools_source}" URL_HASH SHA256=${NIVARA_MDBTOOLS_SHA256})
FetchContent_GetProperties(mdbtools)
if(NOT mdbtools_POPULATED)
  FetchContent_Populate(mdbtools)
endif()

# The two generated headers, with what configure --disable-glib writes on
# mingw-w64: iconv present, no xlocale, the CRT's _locale_t.
set(HAVE_ICONV_H 1)
set(HAVE_XLOCALE_H 0)
set(GLIB_INCLUDE_HEADER mdbfakeglib.h)
set(LOCALE_T _locale_t)
set(PACKAGE mdbtools)
set(VERSION 1.0.0)
set(mdbtools_generated "${CMAKE_CURRENT_BINARY_DIR}/mdbtools-include")
configure_file("${mdbtools_SOURCE_DIR}/include/mdbtools.h.in" "${mdbtools_generated}/mdbtools.h" @ONLY)
configure_file("${mdbtools_SOURCE_DIR}/include/mdbver.h.in" "${mdbtools_generated}/mdbver.h" @ONLY)

add_library(nivara_iconv STATIC ${CMAKE_CURRENT_LIST_DIR}/iconv/iconv.h ${CMAKE_CURRENT_LIST_DIR}/iconv/iconv.c)
target_include_directories(nivara_iconv PUBLIC ${CMAKE_CURRENT_LIST_DIR}/iconv)

set(libmdb_sources catalog file table data dump backend money sargs index like write stats map props
    worktable options iconv version rc4 fakeglib)
list(TRANSFORM libmdb_sources PREPEND "${mdbtools_SOURCE_DIR}/src/libmdb/")
list(TRANSFORM libmdb_sources APPEND ".c")
add_library(mdb STATIC ${libmdb_sources})
target_include_directories(mdb PUBLIC "${mdbtools_generated}" "${mdbtools_SOURCE_DIR}/include")
target_compile_definitions(mdb PRIVATE HAVE_ICONV ICONV_CONST= TLS=__thread HAVE_FCNTL_H HAVE_LIMITS_H HAVE_UNISTD_H)
# The library's own code, built as its authors build it; its warnings are theirs.
target_compile_options(mdb PRIVATE -w)
target_link_libraries(mdb PUBLIC nivara_iconv)

# The library opens the book with fopen, which on Windows reads the path in
# the ANSI code page: a Persian folder on a system with another code page
# could not be opened. Its file code opens through the wide calls instead,
# and takes the path in UTF-8.
add_library(nivara_utf8files STATIC ${CMAKE_CURRENT_LIST_DIR}/utf8files/utf8files.h
            ${CMAKE_CURRENT_LIST_DIR}/utf8files/utf8files.c)
target_link_libraries(mdb PRIVATE nivara_utf8files)
set_source_files_properties("${mdbtools_SOURCE_DIR}/src/libmdb/file.c" PROPERTIES
  COMPILE_DEFINITIONS NIVARA_UTF8FILES_REDIRECT
  COMPILE_OPTIONS "-include;${CMAKE_CURRENT_LIST_DIR}/utf8files/utf8files.h")
