# The Windows build, cross-compiled with mingw-w64 and a Qt kit for it
# (./windows sets it up). Included before any target is made.

# The folders that hold the DLLs the programs load: the kit's, and the
# compiler's runtime.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE libwinpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(libstdcxx_dir "${libstdcxx}" DIRECTORY)
get_filename_component(libwinpthread_dir "${libwinpthread}" DIRECTORY)
set(NIVARA_WINDOWS_DLL_DIRS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${libstdcxx_dir}" "${libwinpthread_dir}")
list(REMOVE_DUPLICATES NIVARA_WINDOWS_DLL_DIRS)

# Build-time tools (the sample book, the icon) and the tests run under Wine.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(NIVARA_WINE_PREFIX "${PROJECT_BINARY_DIR}/wineprefix" CACHE PATH "The Wine prefix the build's programs run in")
  set(NIVARA_WINE_PATH "")
  foreach(dir IN LISTS NIVARA_WINDOWS_DLL_DIRS)
    get_filename_component(dir "${dir}" REALPATH)
    string(REPLACE "/" "\\" dir "Z:${dir}")
    list(APPEND NIVARA_WINE_PATH "${dir}")
  endforeach()
  # Programs under Wine see the build tree on drive Z:, whatever folder
  # they are in.
  set(NIVARA_BUILD_TREE_DRIVE "Z:")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${PROJECT_BINARY_DIR}/wine-run.sh @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run.sh)
endif()

# The host's resource compiler packs with zstd, which the kit's Qt Core
# cannot unpack.
set(CMAKE_AUTORCC_OPTIONS --no-zstd)
