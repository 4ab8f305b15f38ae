# Copies into `folder` the DLLs that its `programs` and `plugins` load,
# found in `dll_dirs` by reading the programs' imports with `objdump`. What
# is not found there is Windows' own (KERNEL32.dll, USER32.dll ...).
list(TRANSFORM programs PREPEND "${folder}/")
list(TRANSFORM plugins PREPEND "${folder}/")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${objdump}")
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${programs}
  LIBRARIES ${plugins}
  DIRECTORIES ${dll_dirs}
  RESOLVED_DEPENDENCIES_VAR found
  UNRESOLVED_DEPENDENCIES_VAR windows_own)
list(JOIN windows_own " " windows_own)
message(STATUS "Windows' own DLLs, not copied: ${windows_own}")
file(INSTALL ${found} DESTINATION "${folder}")
